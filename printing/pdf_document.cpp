/*
 * Writes a PDF to a ByteSink while pages are still being laid out, and holds output in buffer_
 * until it reaches kFlushAt. The caller calls beginPage, fills content() and calls endPage for
 * each page, then calls finish. Each page's content is handed to the compressor, and once
 * compressed its stream and page object are written, oldest first. Fonts, resources, the page
 * tree, the info dictionary, the catalog and the cross-reference follow at the end; objects 1 to 4
 * are numbered first but written last. Each object's offset is written_ plus the buffered size
 * when it begins, and any error in error_ makes later calls fail.
 */
#include "printing/pdf_document.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "printing/byte_sink.h"
#include "printing/font_catalog.h"

namespace printing {
namespace {

constexpr int kCatalog = 1;
constexpr int kPages = 2;
constexpr int kResources = 3;
constexpr int kInfo = 4;
// That is 262144 bytes of buffered output before the sink is written.
constexpr std::size_t kFlushAt = 1 << 18;

std::string number(double value) {
  std::string text;
  appendNumber(text, value);
  return text;
}

// A PDF text string in UTF-16 with its byte order mark, written in hex.
std::string textString(const QString& text) {
  // Each UTF-16 unit becomes four hex digits, so "Ab" gives <FEFF00410062>.
  std::string hex = "<FEFF";
  char digits[8];
  for (const QChar c : text) {
    std::snprintf(digits, sizeof digits, "%04X", unsigned(c.unicode()));
    hex += digits;
  }
  return hex + ">";
}

// Six capital letters that tell this subset from other subsets of the same font.
std::string subsetTag(const std::vector<std::uint32_t>& glyphs, int font) {
  // The glyph ids are hashed together with the font number, and the hash is then read off as six
  // base-26 digits, each one a letter.
  std::uint64_t hash = 1469598103934665603ull ^ std::uint64_t(font);
  for (const std::uint32_t g : glyphs) hash = (hash ^ g) * 1099511628211ull;
  std::string tag;
  for (int i = 0; i < 6; ++i, hash /= 26) tag += char('A' + hash % 26);
  return tag;
}

}  // namespace

void appendNumber(std::string& out, double value) {
  // Most numbers of a page are whole thousandths, which integer digits write exactly as the
  // general form would and far quicker.
  const double thousandths = value * 1000;
  // The range check keeps the cast to long long in range. For 12.5 the value is 12500 thousandths:
  // the fraction 500 loses its trailing zeros and becomes ".5", the whole part is "12", and the
  // result is "12.5".
  if (std::abs(thousandths) < 1e15 && thousandths == std::floor(thousandths)) {
    long long whole = std::llabs(static_cast<long long>(thousandths));
    char digits[24];
    char* first = digits + sizeof digits;
    int fraction = int(whole % 1000);
    whole /= 1000;
    if (fraction != 0) {
      int places = 3;
      while (fraction % 10 == 0) {
        fraction /= 10;
        --places;
      }
      for (; places > 0; --places, fraction /= 10) *--first = char('0' + fraction % 10);
      *--first = '.';
    }
    do {
      *--first = char('0' + whole % 10);
      whole /= 10;
    } while (whole != 0);
    // The sign comes from thousandths, so negative zero, which is not less than zero, is written
    // as "0".
    if (thousandths < 0) *--first = '-';
    out.append(first, std::size_t(digits + sizeof digits - first));
    return;
  }
  // Values that are not whole thousandths, or are too large, are written with three fixed decimals
  // and then trimmed: 0.0004 gives "0.000", which trims to "0".
  char digits[32];
  const auto [end, error] =
      std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 3);
  if (error != std::errc()) {
    out += '0';
    return;
  }
  const char* last = end;
  while (last > digits && last[-1] == '0') --last;
  if (last > digits && last[-1] == '.') --last;
  // -0.0004 trims to "-0", which is written as "0".
  if (last - digits == 2 && digits[0] == '-' && digits[1] == '0') {
    out += '0';
    return;
  }
  out.append(digits, std::size_t(last - digits));
}

PdfDocument::PdfDocument(ByteSink& sink, FontCatalog& fonts, double width, double height,
                         QString title, std::uint64_t largestTableOffset)
    : sink_(sink),
      fonts_(fonts),
      width_(width),
      height_(height),
      title_(std::move(title)),
      largestTableOffset_(largestTableOffset) {
  // Catalog, page tree, resources and information come first in number, last in the file.
  offsets_.assign(kInfo + 1, 0);
}

PdfDocument::~PdfDocument() = default;

int PdfDocument::newObject() {
  offsets_.push_back(0);
  return int(offsets_.size() - 1);
}

void PdfDocument::beginObject(int id) {
  // The offset counts the bytes already sent plus those still buffered.
  offsets_[std::size_t(id)] = written_ + buffer_.size();
  put(std::to_string(id));
  put(" 0 obj\n");
}

void PdfDocument::put(std::string_view text) { buffer_.append(text); }

bool PdfDocument::flush() {
  if (!error_.isEmpty()) return false;
  if (buffer_.empty()) return true;
  if (!sink_.write(buffer_.data(), buffer_.size())) {
    // The sink's message is kept in error_, and every later flush() fails at its first line.
    error_ = sink_.errorString();
    return false;
  }
  written_ += buffer_.size();
  buffer_.clear();
  return true;
}

bool PdfDocument::putStream(int id, const std::string& data, std::string_view extraKeys) {
  // All streams are compressed into the one compressed_ buffer, which is reused.
  if (!compressor_.compressNow(data, compressed_)) {
    error_ = QStringLiteral("the PDF could not be compressed");
    return false;
  }
  return writeStream(id, compressed_, extraKeys);
}

bool PdfDocument::writeStream(int id, const std::string& compressed, std::string_view extraKeys) {
  beginObject(id);
  put("<< /Length ");
  put(std::to_string(compressed.size()));
  put(" /Filter /FlateDecode");
  put(extraKeys);
  put(" >>\nstream\n");
  put(compressed);
  put("\nendstream\nendobj\n");
  // The sink is written only once the buffer reaches kFlushAt; below that, the call succeeds at
  // once.
  return buffer_.size() < kFlushAt || flush();
}

bool PdfDocument::writeFinishedPages(bool all) {
  // A few batches of pages stay in hand, so that laying out waits on compressing only when
  // it is a few batches ahead.
  while (compressor_.inHand() > 0 &&
         (all || compressor_.inHand() >= StreamCompressor::kMostInHand ||
          compressor_.oldestReady())) {
    const std::string* compressed = compressor_.collect();
    // finishedPages_ is pushed in the same order as the compressor's submissions, so its front
    // belongs to the collected stream.
    const auto [contents, page, upsideDown] = finishedPages_.front();
    finishedPages_.pop_front();
    if (!compressed) {
      error_ = QStringLiteral("the PDF could not be compressed");
      return false;
    }
    if (!writeStream(contents, *compressed, {})) return false;
    beginObject(page);
    put("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ");
    put(number(width_) + " " + number(height_));
    put("] /Resources 3 0 R /Contents " + std::to_string(contents) + " 0 R");
    // An upside-down page keeps its content and only gets a /Rotate of 180.
    put(upsideDown ? " /Rotate 180 >>\nendobj\n" : " >>\nendobj\n");
    pages_.push_back(page);
    if (buffer_.size() >= kFlushAt && !flush()) return false;
  }
  return true;
}

bool PdfDocument::beginPage(std::string_view prelude, bool upsideDown) {
  if (!error_.isEmpty()) return false;
  if (!started_) {
    started_ = true;
    // The comment's high bytes tell transfer programs the file is binary.
    put("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n");
  }
  // The prelude stands before BT, outside the text object.
  content_.assign(prelude);
  content_ += "BT\n";
  pageOpen_ = true;
  pageUpsideDown_ = upsideDown;
  return true;
}

bool PdfDocument::endPage() {
  // With no page open, the result only reports whether an error is pending.
  if (!pageOpen_) return error_.isEmpty();
  pageOpen_ = false;
  content_ += "ET\n";
  // The numbers are reserved when the page ends, although the objects are written later.
  const int contents = newObject();
  const int page = newObject();
  // Pages that are ready go out before this one is submitted; the call may wait here when too many
  // are in hand.
  if (!writeFinishedPages(false)) return false;
  finishedPages_.push_back({contents, page, pageUpsideDown_});
  compressor_.submit(content_);
  return true;
}

int PdfDocument::fontResource(int font) {
  if (std::size_t(font) >= fontObjects_.size()) fontObjects_.resize(std::size_t(font) + 1, 0);
  // A font gets an object number on its first use, and finish() writes fonts only when this number
  // is nonzero.
  if (fontObjects_[std::size_t(font)] == 0) fontObjects_[std::size_t(font)] = newObject();
  return font;
}

void PdfDocument::subsetFontsAhead() {
  // A second call does nothing.
  if (!subsetsAhead_.empty()) return;
  subsetsAhead_.resize(fontObjects_.size());
  for (std::size_t font = 0; font < fontObjects_.size(); ++font) {
    if (fontObjects_[font] == 0) continue;
    const PdfFont& face = fonts_.font(int(font));
    auto& ahead = subsetsAhead_[font];
    ahead = std::make_unique<SubsetAhead>();
    // This snapshot of the glyphs is compared in writeFont() with the glyphs shown by the end.
    ahead->glyphs = face.usedGlyphs();
    ahead->ticket = worker_.handOver(
        [&face, made = ahead.get()] { made->program = face.subsetProgram(made->glyphs); });
  }
}

bool PdfDocument::writeFont(int font) {
  PdfFont& face = fonts_.font(font);
  const std::vector<std::uint32_t> glyphs = face.usedGlyphs();
  std::string program;
  if (std::size_t(font) < subsetsAhead_.size() && subsetsAhead_[std::size_t(font)]) {
    SubsetAhead& ahead = *subsetsAhead_[std::size_t(font)];
    worker_.finish(ahead.ticket);
    // A subset made ahead is used only if no new glyph was shown since; otherwise the subset is
    // made again here.
    if (ahead.glyphs == glyphs) program = std::move(ahead.program);
  }
  // The subset is also made again here when the one made ahead came back empty.
  if (program.empty()) program = face.subsetProgram(glyphs);
  if (program.empty()) {
    error_ = QStringLiteral("the font %1 could not be embedded")
                 .arg(QString::fromStdString(face.postScriptName()));
    return false;
  }
  const std::string name = subsetTag(glyphs, font) + "+" + face.postScriptName();
  // This scales font units to the 1000-unit glyph space: with 2048 units per em, an advance of
  // 1229 becomes 600.098.
  const double unit = 1000.0 / face.unitsPerEm();

  const int file = newObject();
  // A CFF subset is embedded as an OpenType FontFile3; any other is a FontFile2 whose /Length1
  // gives its uncompressed size.
  if (!putStream(file, program,
                 face.isCff() ? std::string(" /Subtype /OpenType")
                              : " /Length1 " + std::to_string(program.size()))) {
    return false;
  }

  const int descriptor = newObject();
  const std::int16_t* box = face.boundingBox();
  beginObject(descriptor);
  put("<< /Type /FontDescriptor /FontName /" + name);
  // Flag 4 marks the font symbolic, and 1 is added for fixed pitch.
  put(" /Flags " + std::to_string(4 + (face.isFixedPitch() ? 1 : 0)));
  put(" /FontBBox [" + number(box[0] * unit) + " " + number(box[1] * unit) + " " +
      number(box[2] * unit) + " " + number(box[3] * unit) + "]");
  put(" /ItalicAngle 0 /Ascent " + number(face.ascent() * unit));
  put(" /Descent " + number(-face.descent() * unit));
  // The ascent is also given as the cap height.
  put(" /CapHeight " + number(face.ascent() * unit) + " /StemV 80");
  put(face.isCff() ? " /FontFile3 " : " /FontFile2 ");
  put(std::to_string(file) + " 0 R >>\nendobj\n");

  // Widths of the glyphs shown, in runs of consecutive glyph ids.
  std::string widths;
  // Glyphs 3, 4, 5 and 9 give "3 [w3 w4 w5] 9 [w9] ": a run ends where the ids stop being
  // consecutive.
  for (std::size_t i = 0; i < glyphs.size();) {
    std::size_t j = i;
    widths += std::to_string(glyphs[i]) + " [";
    while (j < glyphs.size() && glyphs[j] == glyphs[i] + (j - i)) {
      if (j > i) widths += ' ';
      appendNumber(widths, face.advanceOf(glyphs[j]) * unit);
      ++j;
    }
    widths += "] ";
    i = j;
  }
  const int descendant = newObject();
  beginObject(descendant);
  put(face.isCff() ? "<< /Type /Font /Subtype /CIDFontType0 /BaseFont /"
                   : "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /");
  put(name);
  put(" /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>");
  put(" /FontDescriptor " + std::to_string(descriptor) + " 0 R /W [" + widths + "]");
  // The identity map holds because the subset keeps glyph ids as they are.
  if (!face.isCff()) put(" /CIDToGIDMap /Identity");
  put(" >>\nendobj\n");

  // The codes page text is written in (see PdfFont::codeOf).
  const std::string cmapName = "Foliora-" + name.substr(0, 6);
  // Codes 00 to 7F are one byte and 8000 to FFFF two bytes, which is the split isOneByte draws.
  const std::string codeSpace =
      "2 begincodespacerange\n<00> <7F>\n<8000> <FFFF>\nendcodespacerange\n";
  std::string encoding =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> def\n"
      "/CMapName /" +
      cmapName + " def\n/CMapType 1 def\n" + codeSpace;
  std::vector<std::pair<std::uint16_t, std::uint32_t>> coded;  // code, glyph
  for (const std::uint32_t g : glyphs) {
    // Glyphs with code 0, which is never written, get no entry.
    if (face.codeOf(g) != 0) coded.emplace_back(face.codeOf(g), g);
  }
  std::sort(coded.begin(), coded.end());
  char hex[16];
  const auto codeText = [&hex](std::uint16_t code) {
    std::snprintf(hex, sizeof hex, PdfFont::isOneByte(code) ? "<%02X>" : "<%04X>", unsigned(code));
    return std::string(hex);
  };
  // Entries go in blocks of at most 100, so 250 codes give blocks of 100, 100 and 50.
  for (std::size_t i = 0; i < coded.size(); i += 100) {
    const std::size_t n = std::min<std::size_t>(100, coded.size() - i);
    encoding += std::to_string(n) + " begincidchar\n";
    for (std::size_t k = i; k < i + n; ++k) {
      encoding += codeText(coded[k].first) + " " + std::to_string(coded[k].second) + "\n";
    }
    encoding += "endcidchar\n";
  }
  encoding += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  const int encodingObject = newObject();
  if (!putStream(
          encodingObject, encoding,
          " /Type /CMap /CMapName /" + cmapName +
              " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>")) {
    return false;
  }

  // What each glyph stands for, so the text can be searched and copied.
  std::string cmap =
      "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
      "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n" +
      codeSpace;
  std::vector<std::pair<std::uint32_t, const std::u16string*>> mapped;
  for (const std::uint32_t g : glyphs) {
    const std::u16string* text = face.textOf(g);
    // Only glyphs that have both recorded text and a code are mapped.
    if (text && face.codeOf(g) != 0) mapped.emplace_back(g, text);
  }
  for (std::size_t i = 0; i < mapped.size(); i += 100) {
    const std::size_t n = std::min<std::size_t>(100, mapped.size() - i);
    cmap += std::to_string(n) + " beginbfchar\n";
    for (std::size_t k = i; k < i + n; ++k) {
      cmap += codeText(face.codeOf(mapped[k].first)) + " <";
      for (const char16_t unit16 : *mapped[k].second) {
        std::snprintf(hex, sizeof hex, "%04X", unsigned(unit16));
        cmap += hex;
      }
      cmap += ">\n";
    }
    cmap += "endbfchar\n";
  }
  cmap += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
  const int toUnicode = newObject();
  if (!putStream(toUnicode, cmap, {})) return false;

  // The Type0 font is written last, under the number fontResource reserved.
  beginObject(fontObjects_[std::size_t(font)]);
  put("<< /Type /Font /Subtype /Type0 /BaseFont /" + name);
  put(" /Encoding " + std::to_string(encodingObject) + " 0 R /DescendantFonts [" +
      std::to_string(descendant) + " 0 R]");
  put(" /ToUnicode " + std::to_string(toUnicode) + " 0 R >>\nendobj\n");
  return flush();
}

bool PdfDocument::writeCrossReferenceStream(std::uint64_t at) {
  // The stream is the last object, and lists itself.
  const int self = newObject();
  // The stream's own entry is set before the entries are built, because the stream lists itself.
  offsets_[std::size_t(self)] = at;
  // Each entry is a type byte, five bytes of offset (a terabyte) and two of generation.
  constexpr int kOffsetBytes = 5;
  std::string entries;
  // Each field is big-endian and has a fixed width, matching /W [1 5 2].
  const auto add = [&](unsigned type, std::uint64_t field, unsigned generation) {
    entries += char(type);
    for (int shift = 8 * (kOffsetBytes - 1); shift >= 0; shift -= 8) {
      entries += char((field >> shift) & 0xFF);
    }
    entries += char(generation >> 8);
    entries += char(generation & 0xFF);
  };
  add(0, 0, 0xFFFF);  // object 0, the head of the list of free objects
  for (std::size_t id = 1; id < offsets_.size(); ++id) add(1, offsets_[id], 0);
  const std::string keys = " /Type /XRef /Size " + std::to_string(offsets_.size()) + " /W [1 " +
                           std::to_string(kOffsetBytes) + " 2] /Root 1 0 R /Info 4 0 R";
  if (!putStream(self, entries, keys)) return false;
  put("startxref\n" + std::to_string(at) + "\n%%EOF\n");
  return flush();
}

bool PdfDocument::finish() {
  // A page still open is ended first, so its content is not lost.
  if (pageOpen_ && !endPage()) return false;
  // Passing true waits for every page still being compressed.
  if (!error_.isEmpty() || !writeFinishedPages(true)) return false;
  std::string fontNames;
  for (std::size_t font = 0; font < fontObjects_.size(); ++font) {
    if (fontObjects_[font] == 0) continue;
    if (!writeFont(int(font))) return false;
    fontNames += "/F" + std::to_string(font) + " " + std::to_string(fontObjects_[font]) + " 0 R ";
  }
  beginObject(kResources);
  put("<< /Font << " + fontNames + ">> /ProcSet [/PDF /Text] >>\nendobj\n");

  beginObject(kPages);
  put("<< /Type /Pages /Count " + std::to_string(pages_.size()) + " /Kids [");
  for (std::size_t i = 0; i < pages_.size(); ++i) {
    put(std::to_string(pages_[i]));
    // A line break after every tenth reference keeps the lines short.
    put(i % 10 == 9 ? " 0 R\n" : " 0 R ");
    if (buffer_.size() >= kFlushAt && !flush()) return false;
  }
  put("] >>\nendobj\n");

  beginObject(kInfo);
  put("<< /Producer (Foliora) /Creator (Foliora) /Title " + textString(title_) + " >>\nendobj\n");
  beginObject(kCatalog);
  put("<< /Type /Catalog /Pages 2 0 R >>\nendobj\n");

  // Every object lies before the cross-reference, so its offset is the largest.
  const std::uint64_t xref = written_ + buffer_.size();
  // Beyond largestTableOffset, ten digits cannot hold the offsets, so the objects are listed in a
  // stream instead.
  if (xref > largestTableOffset_) return writeCrossReferenceStream(xref);
  put("xref\n0 " + std::to_string(offsets_.size()) + "\n0000000000 65535 f \n");
  char entry[24];
  for (std::size_t id = 1; id < offsets_.size(); ++id) {
    // Each entry is exactly 20 bytes: an offset of 15 is written as "0000000015 00000 n " followed
    // by a newline.
    std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                  static_cast<unsigned long long>(offsets_[id]));
    put(entry);
    if (buffer_.size() >= kFlushAt && !flush()) return false;
  }
  put("trailer\n<< /Size " + std::to_string(offsets_.size()) +
      " /Root 1 0 R /Info 4 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n");
  return flush();
}

}  // namespace printing
