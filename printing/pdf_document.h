#pragma once

#include <QString>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "printing/stream_compressor.h"

namespace printing {

class ByteSink;
class FontCatalog;

// A PDF document written to a sink as it is made: each page goes out compressed a few pages
// after it ends, as it is compressed on the document's worker thread meanwhile, and only the fonts, the
// page tree and the cross-reference table wait for the end. What the document keeps per page
// is two numbers, and at most two pages' content at a time.
class PdfDocument {
 public:
  // The largest offset a cross-reference table can give in its ten digits: the objects of a
  // larger file are listed in a cross-reference stream instead.
  static constexpr std::uint64_t kLargestTableOffset = 9'999'999'999;

  // largestTableOffset: where the table gives way to the stream; smaller only in tests.
  PdfDocument(ByteSink& sink, FontCatalog& fonts, double width, double height, QString title,
              std::uint64_t largestTableOffset = kLargestTableOffset);
  ~PdfDocument();
  PdfDocument(const PdfDocument&) = delete;
  PdfDocument& operator=(const PdfDocument&) = delete;

  // Starts a page; its content stream is built in content() until endPage(), after the
  // prelude (a transform of the whole page, say) and inside a text object. A page turned
  // upside down shows and prints turned 180° (its /Rotate), its content as it is.
  bool beginPage(std::string_view prelude = {}, bool upsideDown = false);
  std::string& content() { return content_; }
  bool endPage();

  // Returns the number n of the resource name /Fn under which a font of the catalog shows.
  int fontResource(int font);

  // Starts making the fonts' subsets on the helper thread, for a document near its end: at
  // the end a font showing no glyph besides those takes its subset from there.
  void subsetFontsAhead();

  // Writes the fonts, the page tree and the trailer. Ends the page still open.
  bool finish();

  // Says why a write failed.
  QString errorString() const { return error_; }

  // The document's one helper thread, which those who make its pages may hand work to.
  WorkerThread& worker() { return worker_; }

 private:
  int newObject();
  void beginObject(int id);
  void put(std::string_view text);
  bool flush();
  bool putStream(int id, const std::string& data, std::string_view extraKeys);
  bool writeStream(int id, const std::string& compressed, std::string_view extraKeys);
  // Writes the pages compressed so far, or all of them, waiting where it must.
  bool writeFinishedPages(bool all);
  bool writeFont(int font);
  // Lists the objects in a cross-reference stream starting at offset `at`, and ends the file.
  bool writeCrossReferenceStream(std::uint64_t at);

  ByteSink& sink_;
  FontCatalog& fonts_;
  double width_, height_;
  QString title_;
  std::uint64_t largestTableOffset_;
  QString error_;
  std::string buffer_;
  std::uint64_t written_ = 0;
  // Grown in blocks, not by doubling: a book of a million sheet sides keeps two million
  // offsets here, and a vector's spare half would cost as much again.
  std::deque<std::uint64_t> offsets_;  // by object number; 0 for object 0
  std::deque<int> pages_;
  std::vector<int> fontObjects_;  // by font of the catalog; 0 until used
  std::string content_;
  std::string compressed_;
  // A font's subset made ahead on the helper thread, and the glyphs it holds.
  struct SubsetAhead {
    std::vector<std::uint32_t> glyphs;
    std::string program;  // empty where it failed
    WorkerThread::Ticket ticket = 0;
  };
  std::vector<std::unique_ptr<SubsetAhead>> subsetsAhead_;  // by font; before the thread
  WorkerThread worker_;  // goes after the compressor, which withdraws its work from it
  StreamCompressor compressor_{worker_};
  // The pages being compressed, oldest first: each one's content stream and page objects,
  // and whether it is turned upside down.
  struct FinishedPage {
    int contents;
    int page;
    bool upsideDown;
  };
  std::deque<FinishedPage> finishedPages_;
  bool pageOpen_ = false;
  bool pageUpsideDown_ = false;
  bool started_ = false;
};

// Appends a number with at most three decimals, as PDF content wants it.
void appendNumber(std::string& out, double value);

}  // namespace printing
