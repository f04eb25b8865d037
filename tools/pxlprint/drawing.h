// What the print command draws on a printer device context: the built-in
// vector test page, a picture placed on the page, and text documents.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "gdi/gdi.h"
#include "picture.h"

namespace pxlprint {

// Draws the test page on the open page of `hdc`: lines of several widths,
// dashes, caps and joins, Bezier curves, shapes filled with solid, hatch and
// pattern brushes, a drawing clipped by a complex region, gray ramps as
// fills and as an image, and text in several sizes, styles and angles with a
// vertical face. FALSE with `error` naming the part that failed.
bool DrawTestPage(HDC hdc, std::string* error);

// Draws `picture` on the open page, as large as the printable area allows
// with its proportions kept, centred. FALSE with `error` set.
bool DrawPicture(HDC hdc, const Picture& picture, std::string* error);

// A text file laid out for a printer DC, with the font it is printed in.
struct TextDocument {
  std::vector<std::vector<std::u16string>> pages;
  HFONT font = nullptr;
  int left = 0;        // the first line's top-left corner, device pixels
  int top = 0;
  int lineHeight = 0;
  int ascent = 0;      // of the document's font: lines are drawn on its baseline
  // Fonts for the characters the document's font lacks, and which of them
  // draws each such character (an index into `fallbacks`).
  std::vector<HFONT> fallbacks;
  std::vector<std::pair<char16_t, int>> fallbackOf;  // sorted by character
  TextDocument() = default;
  ~TextDocument();
  TextDocument(const TextDocument&) = delete;
  TextDocument& operator=(const TextDocument&) = delete;
};

// The text options of a job.
struct TextRequest {
  std::string path;       // "-": standard input
  std::string font;       // family name or font file; empty: Courier New
  long points = 10;
  long marginMm = 15;
};

// Reads the file and lays it out on the pages of `hdc` (which need not be
// inside a page): the font is realized on the DC, the margins are taken
// from the paper's edges. FALSE with `error` set.
bool PrepareText(HDC hdc, const TextRequest& request, TextDocument* doc, std::string* error);

// Draws page `page` (0-based) of `doc` on the open page of `hdc`.
bool DrawTextPage(HDC hdc, const TextDocument& doc, std::size_t page, std::string* error);

}  // namespace pxlprint
