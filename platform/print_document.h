// A printed page as a document: texts at positions in printer dots, drawn with cairo as a
// one-page PDF or PostScript document on a sheet of paper. What the texts say and where they go
// is the caller's business; where the document goes (a printer's queue, a file) is too.
//
// The texts are asked for once the paper is known (a printer's paper is looked up when its job
// is sent), on the thread that draws the page.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace korvelan {

// ---- Paper ----------------------------------------------------------------------------------

// A sheet in millimetres and the margins of its printable area.
struct PaperSize {
  double widthMm = 210;
  double heightMm = 297;
  double leftMm = 0, topMm = 0, rightMm = 0, bottomMm = 0;
};

constexpr PaperSize a4Paper() {
  return {210, 297};
}
constexpr PaperSize letterPaper() {
  return {215.9, 279.4};
}

// ---- What the page holds ----------------------------------------------------------------------

// A text of the page in bold Arial, on an opaque white cell as wide as the text and as high as
// the font.
struct PageText {
  int fontHeight;  // dots
  int x;           // left edge, dots from the printable area's left
  int y;           // top of the text cell, dots from the printable area's top
  std::string text;
  friend bool operator==(const PageText&, const PageText&) = default;
};

// The page's texts in drawing order for a printer of `dotsPerInch` whose printable area is
// `printableHeight` dots high (positions are whole dots of that printer).
using PageContent = std::function<std::vector<PageText>(int dotsPerInch, int printableHeight)>;

// ---- Drawing the page -------------------------------------------------------------------------

// How drawing the page can fail; each has its message box text.
enum class PrintError { None, StartPage, EndPage, EndDoc };
const char* printErrorText(
    PrintError error);  // "Erreur StartPage", "EndPage error", "EndDoc error"

// Receives the document's bytes in order; false stops the document with a write error.
using PrintSink = std::function<bool(const unsigned char* data, std::size_t size)>;

// The resolution the page is laid out for: the printed positions are whole dots of it.
constexpr int PrintDotsPerInch = 600;

// The document's language: PDF for a file; PostScript for a printer's queue, where the print
// system passes its text on as text (it turns a PDF page into a picture on the way).
enum class PageFormat { Pdf, PostScript };

// Draws the page's texts as a one-page document on `paper` and hands it to `sink`.
PrintError drawPage(const PageContent& content, const PaperSize& paper, const PrintSink& sink,
                    PageFormat format = PageFormat::Pdf, int dotsPerInch = PrintDotsPerInch);

}  // namespace korvelan
