#include "game/print.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

#include <cmath>
#include <cstdio>

#include "game/game.h"

namespace korvelan {

namespace {

constexpr const char* DocumentTitle = "Korvelan 2";
constexpr const char* NoMove = "------";
constexpr const char* FontFace = "Arial";  // fontconfig answers with Liberation Sans where Arial is missing
constexpr double MmPerInch = 25.4;
constexpr double PointsPerInch = 72;

// A length of `units` layout units (1/360 inch) in whole dots.
int dots(int units, int dotsPerInch) { return int(double(units) * dotsPerInch / 360.0); }

double mmToPoints(double mm) { return mm / MmPerInch * PointsPerInch; }

}  // namespace

bool printingApplies(const Game& game) {
  const GameView view = game.view();
  return !view.demoMode && view.inputAllowed && !view.animation.active;
}

PrintableGame capturePrintableGame(const Game& game) {
  PrintableGame page;
  const GameView view = game.view();
  page.moves.reserve(view.moves.size());
  // The piece that made a move stands on its origin in the position before it.
  for (int ply = 0; ply < int(view.moves.size()); ++ply) page.moves.push_back(view.moveText(ply));
  return page;
}

int fontHeightDots(PrintFont font, int dotsPerInch) {
  const int points = font == PrintFont::Title ? 15 : 12;
  return int(std::lround(double(points) * dotsPerInch / 72.0));
}

std::vector<PrintedText> layoutPage(const PrintableGame& game, int dotsPerInch, int printableHeight) {
  const int lineStep = dots(80, dotsPerInch);
  const int blackOffset = dots(350, dotsPerInch);
  const int columnStep = dots(700, dotsPerInch);
  const int columnTop = dots(300, dotsPerInch);
  const int columnBottom = printableHeight - dots(300, dotsPerInch);

  std::vector<PrintedText> texts;
  texts.push_back({PrintFont::Title, dots(20, dotsPerInch), dots(150, dotsPerInch), DocumentTitle});

  const int plies = int(game.moves.size());
  int x = dots(40, dotsPerInch);
  int y = columnTop;
  for (int i = 1; i <= plies; i += 2) {
    char line[32];
    std::snprintf(line, sizeof line, "%-3i-  %s", (i + 1) / 2, game.moves[i - 1].c_str());
    const std::string black = i < plies ? game.moves[i] : NoMove;
    y += lineStep;
    texts.push_back({PrintFont::Moves, x, y, line});
    texts.push_back({PrintFont::Moves, x + blackOffset, y, black});
    if (y > columnBottom) {
      x += columnStep;
      y = columnTop;
    }
  }
  return texts;
}

const char* printErrorText(PrintError error) {
  switch (error) {
    case PrintError::StartPage: return "Erreur StartPage";
    case PrintError::EndPage: return "EndPage error";
    case PrintError::EndDoc: return "EndDoc error";
    case PrintError::None: break;
  }
  return "";
}

namespace {

cairo_status_t writeToSink(void* closure, const unsigned char* data, unsigned int length) {
  const PrintSink& sink = *static_cast<const PrintSink*>(closure);
  return sink(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Text with an opaque white cell behind it, its top left corner at (x, y).
void drawText(cairo_t* cr, const PrintedText& text) {
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.text.c_str(), &extents);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, text.x, text.y, extents.x_advance, font.ascent + font.descent);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_move_to(cr, text.x, text.y + font.ascent);
  cairo_show_text(cr, text.text.c_str());
}

}  // namespace

PrintError printGame(const PrintableGame& game, const PaperSize& paper, const PrintSink& sink,
                     PageFormat format, int dotsPerInch) {
  // 1. The document: one page of the paper's size, drawn in printer dots from the printable
  // area's top left corner.
  void* closure = const_cast<PrintSink*>(&sink);
  const double width = mmToPoints(paper.widthMm), height = mmToPoints(paper.heightMm);
  cairo_surface_t* surface = nullptr;
  if (format == PageFormat::Pdf) {
    surface = cairo_pdf_surface_create_for_stream(writeToSink, closure, width, height);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, DocumentTitle);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_CREATOR, DocumentTitle);
  } else {
    surface = cairo_ps_surface_create_for_stream(writeToSink, closure, width, height);
    cairo_ps_surface_dsc_comment(surface, "%%Title: Korvelan 2");
  }
  cairo_t* cr = cairo_create(surface);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS || cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return PrintError::StartPage;
  }
  cairo_translate(cr, mmToPoints(paper.leftMm), mmToPoints(paper.topMm));
  cairo_scale(cr, PointsPerInch / dotsPerInch, PointsPerInch / dotsPerInch);

  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_select_font_face(cr, FontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);

  // 2. The title and the move lines.
  const double printableHeightMm = paper.heightMm - paper.topMm - paper.bottomMm;
  const int printableHeight = int(printableHeightMm / MmPerInch * dotsPerInch);
  for (const PrintedText& text : layoutPage(game, dotsPerInch, printableHeight)) {
    cairo_set_font_size(cr, fontHeightDots(text.font, dotsPerInch));
    drawText(cr, text);
  }

  // 3. End the page, then the document.
  cairo_show_page(cr);
  const bool pageEnded = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  const bool documentEnded = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!pageEnded) return PrintError::EndPage;
  if (!documentEnded) return PrintError::EndDoc;
  return PrintError::None;
}

}  // namespace korvelan
