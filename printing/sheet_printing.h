#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "booklet/binding.h"
#include "booklet/book.h"
#include "booklet/entry.h"
#include "printing/sheet_geometry.h"

namespace printing {

class Printer;

// The print font, "Courier New" at 8.25 points unless the program says otherwise.
struct PrintFont {
  QString name = QStringLiteral("Courier New");
  float size = 8.25f;
};

// A sheet side's two pages, as the book gives them.
using booklet::SheetSide;

// Returns the sheet side the book's page lists hold now.
SheetSide currentSheetSide(const booklet::Book& book);

// The rows of a sheet side as printing takes them: printable ASCII as the bytes themselves,
// other UTF-8 for the printer to take as it is where it can, and the rest (a Windows-1252
// byte at the start of a long line) left unread, for printing to read when it prints them.
// Sorting a side's rows apart from printing it lets another thread do it (see printBooklet).
struct ReadRows {
  enum class Form : std::uint8_t { Blank, Ascii, Utf8, Unread };
  std::array<std::array<Form, booklet::kRowsPerPage>, 2> columns{};  // the left one, the right
};

// Sorts every row of a sheet side into `rows`.
void readRows(const SheetSide& side, ReadRows& rows);

// Returns a row as it prints: decoded (the start of a long line as the whole line reads),
// with control characters shown as marks.
QString printedText(const booklet::Entry& row);

// Places one text at (Fac·ThisX, Fac·(VertOffset + ThisY)) twips in the given font.
void PrtText(Printer& printer, const QString& ThisText, double ThisX, double ThisY,
             double VertOffset, double Fac, const QString& ThisFont, float ThisSize, bool ThisBold);
// PrtText for a text of printable ASCII bytes, which needs no decoding.
void PrtAsciiText(Printer& printer, std::string_view ThisAsciiText, double ThisX, double ThisY,
                  double VertOffset, double Fac, const QString& ThisFont, float ThisSize,
                  bool ThisBold);

// Returns the paper a printer lays sheet sides out on.
SheetFrame frameOf(Printer& printer);

// Lays the sheet sides of a document out on the printer's paper (sheet_geometry.h) and has
// the printer draw them at the scale that takes; called before anything is printed.
SheetGeometry prepareSheets(Printer& printer, const booklet::Binding& binding = {});

// Counts the texts of a sheet side that are wider than their column on this printer: each
// page's column ends short of the fold by the inner margin, or at the printable area's edge.
int countCutLines(Printer& printer, const SheetSide& side, const PrintFont& font);

// Lays the sheet side out on the printer's paper, then prints the non-empty rows of both
// columns, each column cut at its edge. beforeRow(r) runs before row r is printed. Returns
// false as soon as the printer fails.
bool printSheetSide(Printer& printer, const SheetSide& side, const PrintFont& font,
                    const std::function<void(int row)>& beforeRow = {});
// The same for a sheet side whose rows are read already, on a geometry prepared before.
bool printSheetSide(Printer& printer, const SheetSide& side, const ReadRows& rows,
                    const PrintFont& font, const SheetGeometry& geometry);

// Draws a binder's marks on a sheet side: short dashed fold lines in the top and bottom
// margins and, on the front of a signature's outermost sheet, a black mark on the fold,
// one mark lower for each signature, from the top again when they no longer fit.
void drawBindingMarks(Printer& printer, const SheetGeometry& geometry,
                      const booklet::SheetInSignature& sheet, bool front);

// How many sheet sides' pages printBooklet reads from the book file at once.
inline constexpr std::size_t kSheetSidesPerRead = 16;

// Prints the sheet sides of the given pages of a book, one page each, and ends the document.
// beforeSide(done, total), when given, runs before each sheet side and once more before the
// document ends (done = total), and stops the printing when it returns false. Returns false when
// the printer failed or the printing was stopped, after abandoning the document.
// The binding's gutter, creep and marks are drawn as booklet/binding.h says.
bool printBooklet(Printer& printer, const booklet::Book& book, const std::vector<long long>& pages,
                  const PrintFont& font,
                  const std::function<bool(int done, int total)>& beforeSide = {},
                  const booklet::Binding& binding = {});

}  // namespace printing
