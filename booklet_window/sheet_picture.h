#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>

#include "printing/page_area.h"
#include "printing/sheet_printing.h"

namespace booklet {
class Book;
}

// The preview is the print: the PDF writer that makes a file or a job draws the sheet sides
// the preview shows, alone and into memory, and Poppler renders that document. A book of
// thousands of sheets costs no more to show than one of a single sheet.
namespace sheet_picture {

// Returns the PDF of the sheet sides of the given pages, in that order, on the page area,
// drawn for the binding, each back turned 180° when asked.
// Returns an empty array when the writer fails.
QByteArray pdfOf(const booklet::Book& book, const std::vector<long long>& pages,
                 const printing::PageArea& area, const booklet::Binding& binding = {},
                 bool turnBacks = false, const printing::PrintFont& font = {});

// Renders every page of a PDF at the given resolution, in dots per inch, anti-aliased as
// pdftoppm renders. Returns no images for bytes that are not a PDF.
QList<QImage> render(const QByteArray& pdf, double dpi);

}  // namespace sheet_picture
