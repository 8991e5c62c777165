#pragma once

#include <QString>
#include <array>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "booklet/row_wrap.h"
#include "printing/font_catalog.h"
#include "printing/page_area.h"
#include "printing/sheet_geometry.h"
#include "printing/sheet_printing.h"

namespace printing {

// Measures rows as the sheet printing prints them, for a book whose long lines wrap: a row
// fits when it prints within the column of either page of a sheet side, so it fits wherever
// its page falls. Holds a font catalog of its own, which one thread at a time uses.
//
//   book.setRowMeasure(rowMeasureOn(*paperNamed("A4"), gutterMm));
class PrintedRowMeasure : public booklet::RowMeasure {
 public:
  PrintedRowMeasure(const SheetGeometry& geometry, const PrintFont& font);

  bool fitsInRow(std::string_view bytes) const override;
  void read(std::string_view bytes, booklet::PrintedLine& out) const override;
  bool fits(std::string_view printed) const override;

  // The room a row has, in twips: the narrower page's column.
  double room() const { return room_; }
  // Whether an installed font prints the print font; without one no row is measured.
  bool hasFont() const { return typeface_ >= 0; }

 private:
  bool widthFits(double twips) const;

  PrintFont font_;
  double room_;
  mutable std::mutex lock_;
  mutable FontCatalog fonts_;
  // The width of each printable ASCII character alone, in twips, which tells most lines of
  // most books from far apart; a line near the edge is measured as a whole.
  std::array<double, 0x5f> asciiWidths_{};
  double widestAscii_ = 0;
  int typeface_;
  mutable std::u16string units_;  // kept for their buffers
  mutable FontCatalog::PlainLine plainLine_;
};

// Returns the measure of rows on a paper with a gutter, as the sheet printing prints them
// there; a gutter the paper has no room for (see bindingRefusal) is left out.
std::shared_ptr<PrintedRowMeasure> rowMeasureOn(const PageArea& paper, double gutterMm,
                                                const PrintFont& font = {});

}  // namespace printing
