/*
 * Turns the Printer calls into the content of a PDF document. Each print call finds its place from
 * the current position and font, then lays the text out by one of three paths: bidirectional runs,
 * a plain fast path, or full shaping. It then writes the glyph runs as text operators into the
 * PdfDocument's content. The open text object's state (chosen font, line origin, cached moves and
 * font operators) is shared by these writers, so startTextObject must reset it whenever a BT is
 * reopened, on a new page, around a clip or a drawing. The document begins with the first print or
 * page call, the first error is kept, and after it further calls fail.
 */
#include "printing/pdf_printer.h"

#include <QChar>
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <type_traits>

#include "booklet/twips.h"
#include "printing/bidi_line.h"
#include "printing/byte_sink.h"
#include "printing/sheet_geometry.h"
#include "textfile/entry_text.h"

namespace printing {
namespace {

// A point is 1/72 inch, so dividing twips by this gives points.
constexpr double kTwipsPerPoint = booklet::kTwipsPerInch / 72.0;

// Rounds to whole thousandths of a point, e.g. 12.3456 points gives 12346.
long long toMillipoints(double points) { return std::llround(points * 1000); }

// Appends glyphs as a PDF string in the font's codes (see PdfFont::codeOf).
void appendGlyphs(std::string& out, const PdfFont& face, const PlacedGlyph* glyphs,
                  std::size_t count) {
  // Room is made for the worst case, kMostCodeBytes per glyph plus the two parentheses (3 glyphs
  // reserve 14 bytes), so the codes are written straight into the string.
  const std::size_t start = out.size();
  out.resize(start + PdfFont::kMostCodeBytes * count + 2);
  char* end = out.data() + start;
  *end++ = '(';
  for (std::size_t i = 0; i < count; ++i)
    end += PdfFont::writeCode(face.codeOf(glyphs[i].glyph), end);
  *end++ = ')';
  // Shrinks the string back to the bytes actually written.
  out.resize(std::size_t(end - out.data()));
}

}  // namespace

// Combining marks begin at U+0300, so text with no unit at or above it cannot need composing and
// skips normalization.
QString printable(const QString& text) {
  const bool tabs = text.contains(QLatin1Char('\t'));
  bool marks = false;
  for (const QChar c : text) {
    if (c.unicode() >= 0x300) {
      marks = true;
      break;
    }
  }
  // Text with neither tabs nor marks comes back as the same string, with no new one built.
  if (!tabs && !marks) return text;
  // Tabs are expanded before normalization; NFC leaves tabs as they are, so the order only saves
  // work.
  const QString expanded = tabs ? textfile::expandTabs(text) : text;
  return marks ? expanded.normalized(QString::NormalizationForm_C) : expanded;
}

namespace {

// The view borrows the QString's UTF-16 storage and is valid only while that string lives
// unchanged.
std::u16string_view unitsOf(const QString& text) {
  return {reinterpret_cast<const char16_t*>(text.constData()), std::size_t(text.size())};
}

// The width in points of a line's units 0 … end as the bidirectional algorithm sets them:
// each run shaped in its own direction.
double bidiWidth(FontCatalog& fonts, int font, const BidiLine& line, double points, std::size_t end,
                 LineLayout& runLayout) {
  double width = 0;
  // Width does not depend on visual order, so the logical runs of units 0 … end are summed as they
  // come.
  for (const BidiLine::Run& run : line.logicalRuns(end)) {
    fonts.layOutRun(font, line.text(), run.from, run.to, points, run.rightToLeft(), runLayout);
    width += runLayout.width;
  }
  return width;
}

}  // namespace

double textWidth(FontCatalog& fonts, const QString& text, const QString& fontName, double points,
                 bool bold) {
  // A name no installed font can print measures 0.
  const int font = fonts.typeface(fontName, bold);
  if (font < 0) return 0;
  const QString printed = printable(text);
  LineLayout layout;
  // A row needing the bidirectional algorithm is measured run by run; any other row is laid out
  // once with unbounded room, so nothing is cut from the width.
  if (needsBidi(unitsOf(printed))) {
    return bidiWidth(fonts, font, BidiLine(unitsOf(printed)), points, printed.size(), layout) *
           kTwipsPerPoint;
  }
  fonts.layOut(font, printed, points, std::numeric_limits<double>::max(), layout);
  return layout.width * kTwipsPerPoint;
}

namespace {

// Whether a row must be set by the bidirectional algorithm; a row of ASCII never is.
template <typename Char>
bool needsBidiRow(std::basic_string_view<Char> text) {
  // Rows of 8-bit characters are decided at compile time and never take the bidirectional path.
  if constexpr (std::is_same_v<Char, char16_t>) {
    return needsBidi(text);
  } else {
    return false;
  }
}

// Whether a row of the line may end before unit `at`: not inside a character, nor between
// a character and its marks.
bool mayEndBefore(std::u16string_view text, std::size_t at) {
  // The start and the end of the row are always allowed, so the list of ends in layOutBidi always
  // holds 0.
  if (at == 0 || at >= text.size()) return true;
  if (QChar::isLowSurrogate(text[at]) && QChar::isHighSurrogate(text[at - 1])) return false;
  char32_t c = text[at];
  // A surrogate pair is decoded first so that a mark outside the BMP is recognised; an end just
  // before U+0301, for example, is refused.
  if (QChar::isHighSurrogate(text[at]) && at + 1 < text.size()) {
    c = QChar::surrogateToUcs4(text[at], text[at + 1]);
  }
  return !QChar::isMark(c);
}

}  // namespace

// document_ is declared after sink_ and fonts_, so both exist when it is handed references to
// them; drawArea_ equals area_ until SetSheetScale.
PdfPrinter::PdfPrinter(std::unique_ptr<ByteSink> sink, const PageArea& area, const QString& title,
                       bool blankWhenEmpty)
    : sink_(std::move(sink)),
      area_(area),
      drawArea_(area),
      document_(*sink_, fonts_, area.width, area.height, title),
      blankWhenEmpty_(blankWhenEmpty) {}

PdfPrinter::~PdfPrinter() {
  // A document dropped before its end is abandoned, never half kept.
  if (!ended_) KillDoc();
}

// Only the first error is kept, so errorString reports the cause rather than its consequences.
void PdfPrinter::setError(const QString& error) {
  if (error_.isEmpty()) error_ = error;
}

int PdfPrinter::typeface(const QString& name, bool bold) {
  const int found = fonts_.typeface(name, bold);
  if (found < 0) setError(QStringLiteral("no installed font can print \"%1\"").arg(name));
  return found;
}

// The first successful call opens page 0; after an error or after the end it always fails.
bool PdfPrinter::beginDocument() {
  if (!error_.isEmpty() || ended_) return false;
  if (begun_) return true;
  begun_ = true;
  beginPage();
  return error_.isEmpty();
}

// When the sheet is scaled, the page content starts with a cm matrix, e.g. scale 0.5 writes "0.5 0
// 0 0.5 0 0 cm"; the page index is asked of upsideDown_ only when it is set.
void PdfPrinter::beginPage() {
  std::string prelude;
  if (scale_ != 1) {
    appendNumber(prelude, scale_);
    prelude += " 0 0 ";
    appendNumber(prelude, scale_);
    prelude += " 0 0 cm\n";
  }
  if (!document_.beginPage(prelude, upsideDown_ && upsideDown_(pageIndex_))) {
    setError(document_.errorString());
  }
  startTextObject();
}

double PdfPrinter::ScaleWidth() { return frameOf(area_).width; }

double PdfPrinter::ScaleHeight() { return frameOf(area_).height; }

double PdfPrinter::FoldX() { return frameOf(area_).fold; }

// A scale of 0 or less counts as 1. drawArea_ is area_ divided by the scale so that the cm matrix
// brings it back, e.g. width 792 at scale 0.5 draws in 1584 and lands on 792.
void PdfPrinter::SetSheetScale(double scale) {
  scale_ = scale > 0 ? scale : 1;
  drawArea_ = {area_.width / scale_, area_.height / scale_, area_.left / scale_,
               area_.top / scale_,   area_.right / scale_,  area_.bottom / scale_};
}

template <typename Draw>
void PdfPrinter::drawOutsideText(const Draw& draw) {
  if (!beginDocument()) return;
  // Paths are drawn outside text objects.
  std::string& out = document_.content();
  // q and Q keep the line width and dash set by a drawing from reaching later drawings; BT then
  // restarts at the identity text matrix, which is why the text state is reset.
  out += "ET\nq\n";
  draw(out);
  out += "Q\nBT\n";
  startTextObject();
}

// Arguments are twips from the drawing area's top left; PDF's y grows upward from the bottom, so y
// becomes height − top − y in points.
void PdfPrinter::DashedLine(double x1, double y1, double x2, double y2) {
  drawOutsideText([&](std::string& out) {
    out += "0.5 w [3 3] 0 d\n";
    appendNumber(out, drawArea_.left + x1 / kTwipsPerPoint);
    out += ' ';
    appendNumber(out, drawArea_.height - drawArea_.top - y1 / kTwipsPerPoint);
    out += " m\n";
    appendNumber(out, drawArea_.left + x2 / kTwipsPerPoint);
    out += ' ';
    appendNumber(out, drawArea_.height - drawArea_.top - y2 / kTwipsPerPoint);
    out += " l S\n";
  });
}

// re takes the lower-left corner, hence y + height is turned into the PDF y.
void PdfPrinter::FillBox(double x, double y, double width, double height) {
  drawOutsideText([&](std::string& out) {
    appendNumber(out, drawArea_.left + x / kTwipsPerPoint);
    out += ' ';
    appendNumber(out, drawArea_.height - drawArea_.top - (y + height) / kTwipsPerPoint);
    out += ' ';
    appendNumber(out, width / kTwipsPerPoint);
    out += ' ';
    appendNumber(out, height / kTwipsPerPoint);
    out += " re f\n";
  });
}

double PdfPrinter::TextWidth(const QString& text, const QString& fontName, double points,
                             bool bold) {
  return textWidth(fonts_, text, fontName, points, bold);
}

// Fills layout_ with the row's glyph runs in visual order, cut to room, and returns whether the
// row is right-to-left.
bool PdfPrinter::layOutBidi(int font, std::u16string_view text, double room) {
  const BidiLine line(text);
  // Each run of one level is laid out once, in logical order, then placed in visual order.
  std::vector<BidiLine::Run> runs;
  const auto layOutRuns = [&](std::size_t end) {
    runs = line.logicalRuns(end);
    if (bidiRuns_.size() < runs.size()) bidiRuns_.resize(runs.size());
    double width = 0;
    for (std::size_t i = 0; i < runs.size(); ++i) {
      fonts_.layOutRun(font, text, runs[i].from, runs[i].to, size_, runs[i].rightToLeft(),
                       bidiRuns_[i]);
      width += bidiRuns_[i].width;
    }
    return width;
  };
  std::size_t end = text.size();
  if (layOutRuns(end) > room) {
    // A row too wide shows the line's start, as far as whole characters fit: the longest
    // start that fits is found by halves, as a start is no wider than a longer one.
    std::vector<std::size_t> ends;
    // Ends are collected only where mayEndBefore allows, so a cut never splits a character from
    // its marks.
    for (std::size_t at = 0; at < text.size(); ++at) {
      if (mayEndBefore(text, at)) ends.push_back(at);
    }
    std::size_t fits = 0;  // ends[fits] fits; ends[0] = 0 always does
    std::size_t tooWide = ends.size();
    // Invariant: ends[fits] fits and ends[tooWide] does not, the end past the list being the whole
    // row, known too wide. With 10 ends the first middle is 5.
    while (tooWide - fits > 1) {
      const std::size_t middle = (fits + tooWide) / 2;
      // The probe uses runLayout_ as scratch; bidiRuns_ is laid out again at the chosen end below.
      if (bidiWidth(fonts_, font, line, size_, ends[middle], runLayout_) <= room) {
        fits = middle;
      } else {
        tooWide = middle;
      }
    }
    end = ends[fits];
    // Runs and bidiRuns_ must match the chosen end, as the visual runs below are looked up in
    // them.
    layOutRuns(end);
  }
  layout_.clear();
  layout_.cut = end < text.size();
  // Each visual run is matched to its logical run by its start, since both lists cover the same
  // runs of units 0 … end.
  for (const BidiLine::Run& shown : line.runs(end)) {
    const auto logical =
        std::size_t(std::find_if(runs.begin(), runs.end(),
                                 [&](const BidiLine::Run& run) { return run.from == shown.from; }) -
                    runs.begin());
    const LineLayout& laidOut = bidiRuns_[logical];
    for (std::size_t r = 0; r < laidOut.runCount; ++r) {
      // layout_.runs only grows; runCount counts the entries in use, so their vectors are reused
      // from line to line.
      if (layout_.runs.size() == layout_.runCount) layout_.runs.emplace_back();
      GlyphRun& placed = layout_.runs[layout_.runCount++];
      placed.font = laidOut.runs[r].font;
      placed.glyphs = laidOut.runs[r].glyphs;
    }
    layout_.width += laidOut.width;
    layout_.missing += laidOut.missing;
  }
  return line.rightToLeft();
}

bool PdfPrinter::Print(const QString& text) {
  // constData, unlike utf16, never copies a string that only lends its characters.
  const std::u16string_view units(reinterpret_cast<const char16_t*>(text.constData()),
                                  std::size_t(text.size()));
  // The text is decoded to printable form only on the paths that need a QString, hence the lambda.
  return printLine(units, [&] { return printable(text); }, true);
}

bool PdfPrinter::PrintLeftToRight(const QString& text) {
  return printLine(unitsOf(text), [&] { return printable(text); }, false);
}

bool PdfPrinter::PrintAscii(std::string_view text) {
  // For full shaping, bytes are read as Latin-1, each byte one character.
  return printLine(
      text, [&] { return QString::fromLatin1(text.data(), qsizetype(text.size())); }, false);
}

// On failure nothing is written and the position stays; a cut made here does not count in
// cutLines_.
bool PdfPrinter::PrintPlainUtf8(std::string_view bytes) {
  const auto spot = lineSpot();
  if (!spot || !fonts_.layOutPlainUtf8(spot->font, bytes, size_, spot->clipX - spot->x, plain_)) {
    return false;
  }
  missing_ += plain_.missing;
  writePlainLine(spot->x, spot->baseline, spot->clipX);
  nextLine(*spot);
  return true;
}

// The baseline lies one ascent below the top of the line, e.g. 12 points with 1000 units per em
// and ascent 800 puts it 9.6 points down; a negative clipRight_ means no clip but the paper's
// edge.
std::optional<PdfPrinter::LineSpot> PdfPrinter::lineSpot() {
  if (!beginDocument()) return std::nullopt;
  const int font = typeface(name_, bold_);
  if (font < 0) return std::nullopt;
  const PdfFont& face = fonts_.font(font);
  const double top = drawArea_.top + currentY_ / kTwipsPerPoint;
  const double scale = size_ / face.unitsPerEm();
  // Nothing shows past the clip, nor past the paper's edge.
  const double clipX = clipRight_ >= 0
                           ? std::min(drawArea_.left + clipRight_ / kTwipsPerPoint,
                                      drawArea_.width)
                           : drawArea_.width;
  return LineSpot{font, drawArea_.left + currentX_ / kTwipsPerPoint,
                  drawArea_.height - top - face.ascent() * scale, clipX,
                  (face.ascent() + face.descent()) * scale * kTwipsPerPoint};
}

// Each printed text starts the next line at the left of the drawing area.
void PdfPrinter::nextLine(const LineSpot& spot) {
  currentX_ = 0;
  currentY_ += spot.height;
}

template <typename Char, typename Decode>
bool PdfPrinter::printLine(std::basic_string_view<Char> text, const Decode& decoded,
                           bool mayNeedBidi) {
  const auto spot = lineSpot();
  if (!spot) return false;
  const auto [font, x, baseline, clipX, height] = *spot;
  bool cut = false;
  // Three paths: bidirectional runs, the plain fast path, then full shaping when the fast path
  // declines the text.
  if (mayNeedBidi && needsBidiRow(text)) {
    const QString printed = decoded();
    const bool rightToLeft = layOutBidi(font, unitsOf(printed), clipX - x);
    cut = layout_.cut;
    missing_ += layout_.missing;
    // What shows of the row fits its column whole; a right-to-left row stands at its edge.
    layout_.cut = false;
    // The shown part was chosen to fit, so no clip is written; a right-to-left row ends at clipX.
    writeLine(rightToLeft ? clipX - layout_.width : x, baseline, clipX);
  } else if (fonts_.layOutPlain(font, text, size_, clipX - x, plain_)) {
    cut = plain_.cut;
    missing_ += plain_.missing;
    writePlainLine(x, baseline, clipX);
  } else {
    fonts_.layOut(font, decoded(), size_, clipX - x, layout_);
    cut = layout_.cut;
    missing_ += layout_.missing;
    writeLine(x, baseline, clipX);
  }
  // Cuts count only against a clip the caller set.
  if (cut && clipRight_ >= 0) ++cutLines_;
  nextLine(*spot);
  return true;
}

// The clip spans from x 0 to clipX over the full height; q lets endClip's Q drop it, and W n clips
// without painting.
void PdfPrinter::beginClip(double clipX) {
  // Clipping paths cannot be set inside a text object.
  std::string& out = document_.content();
  out += "ET\nq 0 0 ";
  appendNumber(out, clipX);
  out += ' ';
  appendNumber(out, drawArea_.height);
  out += " re W n\nBT\n";
  startTextObject();
}

void PdfPrinter::endClip() {
  document_.content() += "ET\nQ\nBT\n";
  startTextObject();
}

// Emits Tf only when the font or size differs from the open text object's; cached operators are
// thrown away when the size changes, as they carry it.
void PdfPrinter::chooseFont(int font) {
  if (font == currentFont_ && size_ == currentSize_) return;
  if (size_ != fontChoiceSize_) {
    fontChoices_.clear();
    fontChoiceSize_ = size_;
  }
  if (fontChoices_.size() <= std::size_t(font)) fontChoices_.resize(std::size_t(font) + 1);
  std::string& choice = fontChoices_[std::size_t(font)];
  if (choice.empty()) {
    choice = "/F" + std::to_string(document_.fontResource(font)) + ' ';
    appendNumber(choice, size_);
    choice += " Tf\n";
  }
  document_.content() += choice;
  currentFont_ = font;
  currentSize_ = size_;
}

void PdfPrinter::moveTo(double x, double baseline) {
  std::string& out = document_.content();
  const long long lineX = toMillipoints(x);
  const long long lineY = toMillipoints(baseline);
  // Whole thousandths add up exactly, so each line stands where its own place says.
  const long long dx = lineX - lineX_;
  const long long dy = lineY - lineY_;
  lineX_ = lineX;
  lineY_ = lineY;
  // The rows of a page take turns at a few moves, whose text is kept.
  for (const LineMove& move : moves_) {
    // An empty text marks an unused slot, whose default 0, 0 must not match; slots are reused in
    // turn.
    if (move.dx == dx && move.dy == dy && !move.text.empty()) {
      out += move.text;
      return;
    }
  }
  LineMove& move = moves_[nextMove_];
  nextMove_ = (nextMove_ + 1) % moves_.size();
  move = {dx, dy, {}};
  appendNumber(move.text, double(dx) / 1000);
  move.text += ' ';
  appendNumber(move.text, double(dy) / 1000);
  move.text += " Td\n";
  out += move.text;
}

void PdfPrinter::writePlainLine(double x, double baseline, double clipX) {
  if (plain_.shown == 0) return;
  if (plain_.cut) beginClip(clipX);
  std::string& out = document_.content();
  std::size_t codesStart = 0;
  for (const FontCatalog::PlainLine::Run& run : plain_.runs) {
    chooseFont(run.font);
    // Only the first run needs a move; later runs go on where the previous Tj left the pen.
    if (&run == &plain_.runs.front()) moveTo(x, baseline);
    out += '(';
    out.append(plain_.codes, codesStart, run.codesEnd - codesStart);
    out += ")Tj\n";
    codesStart = run.codesEnd;
  }
  if (plain_.cut) endClip();
}

void PdfPrinter::writeLine(double x, double baseline, double clipX) {
  std::string& out = document_.content();
  if (layout_.runCount == 0) return;
  if (layout_.cut) beginClip(clipX);
  for (std::size_t r = 0; r < layout_.runCount; ++r) {
    const GlyphRun& run = layout_.runs[r];
    PdfFont& face = fonts_.font(run.font);
    chooseFont(run.font);
    if (r == 0) moveTo(x, baseline);
    // Where a glyph moves on by other than its own width, or sits off its place, the
    // difference goes between the glyphs in thousandths of the size.
    const double unit = 1000.0 / face.unitsPerEm();
    bool plain = true;
    for (const PlacedGlyph& g : run.glyphs) {
      // A run whose glyphs all take their own advance and sit at their place is written with a
      // plain Tj.
      if (g.xOffset != 0 || g.advance != face.advanceOf(g.glyph)) {
        plain = false;
        break;
      }
    }
    if (plain) {
      appendGlyphs(out, face, run.glyphs.data(), run.glyphs.size());
      out += "Tj\n";
      continue;
    }
    out += '[';
    bool afterNumber = false;
    for (const PlacedGlyph& g : run.glyphs) {
      if (g.xOffset != 0) {
        // Two numbers in a row would read as one.
        if (afterNumber) out += ' ';
        // A TJ number moves the next glyph left by thousandths of the size, so −xOffset shifts it
        // right by its offset.
        appendNumber(out, -g.xOffset * unit);
      }
      appendGlyphs(out, face, &g, 1);
      // This undoes the offset and leaves the pen at the laid-out advance. E.g. 2048 units per em,
      // own advance 1000, laid 900, no offset gives 48.8, pulling back 100 units.
      const double after = (face.advanceOf(g.glyph) - g.advance + g.xOffset) * unit;
      afterNumber = after != 0;
      if (afterNumber) appendNumber(out, after);
    }
    out += "]TJ\n";
  }
  if (layout_.cut) endClip();
}

// A new text object starts with no font chosen and its line at the page's origin.
void PdfPrinter::startTextObject() {
  // Without this, chooseFont would skip the Tf a new BT needs, and Td moves would be taken from
  // the old line's place.
  currentFont_ = -1;
  lineX_ = 0;
  lineY_ = 0;
}

void PdfPrinter::FillPolygon(const std::vector<std::pair<double, double>>& points) {
  // An empty polygon draws nothing and does not begin the document.
  if (points.empty()) return;
  drawOutsideText([&](std::string& out) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      appendNumber(out, drawArea_.left + points[i].first / kTwipsPerPoint);
      out += ' ';
      appendNumber(out, drawArea_.height - drawArea_.top - points[i].second / kTwipsPerPoint);
      out += i == 0 ? " m\n" : " l\n";
    }
    out += "h f\n";
  });
}

// The document is begun first, so a NewPage before any text still ends a blank page 0.
bool PdfPrinter::NewPage() {
  if (!beginDocument()) return false;
  if (!document_.endPage()) {
    setError(document_.errorString());
    return false;
  }
  ++pageIndex_;
  beginPage();
  return error_.isEmpty();
}

// With nothing printed and no blank page wanted, the sink is abandoned and the call succeeds.
// Otherwise beginDocument makes at least one page before finishing.
bool PdfPrinter::EndDoc() {
  if (!error_.isEmpty() || ended_) return false;
  if (!begun_ && !blankWhenEmpty_) {
    ended_ = true;
    sink_->abandon();
    return true;
  }
  if (!beginDocument() || !document_.finish()) {
    setError(document_.errorString());
    KillDoc();
    return false;
  }
  // ended_ is set before the sink finishes, so a failing finish is not followed by an abandon from
  // KillDoc or the destructor.
  ended_ = true;
  if (!sink_->finish()) {
    setError(sink_->errorString());
    return false;
  }
  return true;
}

void PdfPrinter::KillDoc() {
  // Repeated calls, and calls after EndDoc, do nothing.
  if (ended_) return;
  ended_ = true;
  sink_->abandon();
}

}  // namespace printing
