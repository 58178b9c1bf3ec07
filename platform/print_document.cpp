/*
 * Draws positioned texts as a one-page document with cairo and streams its bytes to the caller's
 * sink. drawPage gets the texts before it creates the surface, then maps printer dots to points
 * and has drawText paint each text. Cairo remembers the first error in its objects, so drawing
 * calls go unchecked and the status is read at the end.
 */
#include "platform/print_document.h"

#include <cairo-pdf.h>
#include <cairo-ps.h>
#include <cairo.h>

namespace korvelan {

namespace {

constexpr const char* DocumentTitle = "Korvelan 2";
constexpr const char* FontFace =
    "Arial";  // fontconfig answers with Liberation Sans where Arial is missing
constexpr double MmPerInch = 25.4;
constexpr double PointsPerInch = 72;

double mmToPoints(double mm) {
  return mm / MmPerInch * PointsPerInch;
}

// The closure is the address of drawPage's sink, which must outlive the surface. A false from the
// sink becomes a cairo write error that the later status checks can see.
cairo_status_t writeToSink(void* closure, const unsigned char* data, unsigned int length) {
  const PrintSink& sink = *static_cast<const PrintSink*>(closure);
  return sink(data, length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// Text with an opaque white cell behind it, its top left corner at (x, y).
void drawText(cairo_t* cr, const PageText& text) {
  cairo_font_extents_t font;
  cairo_font_extents(cr, &font);
  cairo_text_extents_t extents;
  cairo_text_extents(cr, text.text.c_str(), &extents);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_rectangle(cr, text.x, text.y, extents.x_advance, font.ascent + font.descent);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  // Cairo places text by its baseline, while y is the cell's top: with y 100 and an ascent of 90
  // the baseline is at 190.
  cairo_move_to(cr, text.x, text.y + font.ascent);
  cairo_show_text(cr, text.text.c_str());
}

}  // namespace

const char* printErrorText(PrintError error) {
  switch (error) {
    case PrintError::StartPage:
      return "Erreur StartPage";
    case PrintError::EndPage:
      return "EndPage error";
    case PrintError::EndDoc:
      return "EndDoc error";
    case PrintError::None:
      break;
  }
  return "";
}

PrintError drawPage(const PageContent& content, const PaperSize& paper, const PrintSink& sink,
                    PageFormat format, int dotsPerInch) {
  // The texts for the paper's printable area.
  const double printableHeightMm = paper.heightMm - paper.topMm - paper.bottomMm;
  // Fractions of a dot are cut off: 297 mm without margins at 600 dots per inch is 7015.7, so
  // 7015.
  const int printableHeight = int(printableHeightMm / MmPerInch * dotsPerInch);
  const std::vector<PageText> texts = content(dotsPerInch, printableHeight);

  // The document: one page of the paper's size, drawn in printer dots from the printable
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
  // Cairo returns error objects rather than null, so both can be destroyed here whatever failed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    return PrintError::StartPage;
  }
  cairo_translate(cr, mmToPoints(paper.leftMm), mmToPoints(paper.topMm));
  // The margins are moved in points before scaling. At 600 dots per inch a dot is 0.12 points, so
  // x = 600 lands one inch from the left margin.
  cairo_scale(cr, PointsPerInch / dotsPerInch, PointsPerInch / dotsPerInch);

  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  cairo_set_font_options(cr, options);
  cairo_font_options_destroy(options);
  cairo_select_font_face(cr, FontFace, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);

  // Each text's white cell covers what was drawn beneath it, so the order matters.
  for (const PageText& text : texts) {
    cairo_set_font_size(cr, text.fontHeight);
    drawText(cr, text);
  }

  // End the page, then the document.
  cairo_show_page(cr);
  const bool pageEnded = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
  cairo_destroy(cr);
  // Finishing writes out the rest of the document, so the sink can still fail here; the surface
  // status counts only afterwards.
  cairo_surface_finish(surface);
  const bool documentEnded = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(surface);
  if (!pageEnded) return PrintError::EndPage;
  if (!documentEnded) return PrintError::EndDoc;
  return PrintError::None;
}

}  // namespace korvelan
