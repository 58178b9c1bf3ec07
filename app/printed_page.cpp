/*
 * Moves the game into the returned callback, so each call lays out that same copy for the
 * resolution and height given.
 */
#include "app/printed_page.h"

#include <utility>

namespace korvelan::app {

PageContent printedPage(PrintableGame game) {
  return [game = std::move(game)](int dotsPerInch, int printableHeight) {
    std::vector<PageText> page;
    for (const PrintedText& text : layoutPage(game, dotsPerInch, printableHeight))
      page.push_back({fontHeightDots(text.font, dotsPerInch), text.x, text.y, text.text});
    return page;
  };
}

}  // namespace korvelan::app
