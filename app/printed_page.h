// The page of a printed game as the platform's printing draws it: the game's lines
// (game/print.h) with the heights of their fonts, laid out once the paper is known.
#pragma once

#include "game/print.h"
#include "platform/print_document.h"

namespace korvelan::app {

// The page of `game`, a copy read at the click: it may be laid out on any thread.
PageContent printedPage(PrintableGame game);

}  // namespace korvelan::app
