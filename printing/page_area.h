#pragma once

#include <optional>
#include <string>

namespace printing {

// A landscape sheet side in points (1/72 inch): the paper and the margins the printer
// cannot print in. Positions in twips count from the top-left corner of what is left.
struct PageArea {
  double width = 0;
  double height = 0;
  double left = 0;
  double top = 0;
  double right = 0;
  double bottom = 0;

  double printableWidth() const { return width - left - right; }
};

// The landscape side of a portrait paper of the given size with the given margins, all in
// points. The portrait's left edge becomes the landscape top, as a page turned a quarter
// anticlockwise shows it.
PageArea landscapeOf(double paperWidth, double paperLength, double left, double bottom,
                     double right, double top);

// A named paper ("A4", "Letter", "Legal", in any letter case) in landscape with a quarter
// inch kept clear on each edge, as a PDF file has no printer to ask.
std::optional<PageArea> paperNamed(const std::string& name);

// Returns the standard's name of a named paper ("A4" gives "iso_a4_210x297mm"; B5 is the
// ISO size, for a PDF and a printer alike), or an empty text for a name no paper has.
std::string standardPaperName(const std::string& name);

}  // namespace printing
