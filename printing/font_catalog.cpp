#include "printing/font_catalog.h"

#include <fontconfig/fontconfig.h>
#include <hb.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "printing/bidi_line.h"
#include "textfile/entry_text.h"

namespace printing {
namespace {

constexpr int kNoFont = -1;
constexpr int kInvisible = -2;  // control characters show nothing and take no room
constexpr double kSlack = 1e-9;
constexpr std::size_t kMarksPerCharacter = 4;
// The most marks kept with their base in one cluster; further marks, which no text stacks
// that high, make clusters of their own so that a line of marks costs no more than letters.
constexpr std::size_t kMostMarksInACluster = 16;

char32_t codePointAt(const char16_t* text, std::size_t length, std::size_t at, std::size_t& size) {
  const char16_t unit = text[at];
  if (unit >= 0xD800 && unit < 0xDC00 && at + 1 < length && text[at + 1] >= 0xDC00 &&
      text[at + 1] < 0xE000) {
    size = 2;
    return 0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(text[at + 1]) - 0xDC00);
  }
  size = 1;
  return unit;
}

// Whether a character belongs to Chinese, Japanese or Korean writing: Hangul, kana,
// Bopomofo, the ideographs and their punctuation and full-width forms.
bool isCjk(char32_t c) {
  return (c >= 0x1100 && c <= 0x11FF) || (c >= 0x2E80 && c <= 0x9FFF) ||
         (c >= 0xA960 && c <= 0xA97F) || (c >= 0xAC00 && c <= 0xD7FF) ||
         (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x3FFFF);
}

bool isMark(char32_t c) {
  if (c < 0x300) return false;
  switch (hb_unicode_general_category(hb_unicode_funcs_get_default(), c)) {
    case HB_UNICODE_GENERAL_CATEGORY_NON_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_SPACING_MARK:
    case HB_UNICODE_GENERAL_CATEGORY_ENCLOSING_MARK:
      return true;
    default:
      return false;
  }
}

// A width in font units that, at scale points a unit, surely stays short of the edge, as
// is every narrower one: a quotient's rounding is far below the two units kept in hand.
std::int64_t unitsSurelyShort(double edge, double scale) {
  const double quotient = edge / scale;
  if (!(quotient < 1e15)) return std::numeric_limits<std::int64_t>::max();
  return quotient > 2 ? std::int64_t(quotient) - 2 : 0;
}

bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Characters whose glyphs depend on their neighbours: marks, and the scripts from Hebrew
// to Mongolian and beyond the basic plane's common blocks. Latin, Greek, Cyrillic and the
// symbols take one glyph each as the font maps them.
bool needsShaping(char32_t c) {
  return isMark(c) || (c >= 0x0590 && c < 0x1E00) || (c >= 0xA800 && c < 0xAB00) ||
         (c >= 0xFB1D && c < 0xFE00) || (c >= 0xFE70 && c < 0xFF00) || c >= 0x10000;
}

// Whether this program can embed a font fontconfig offers: TrueType or CFF outlines.
bool embeddable(FcPattern* font) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(font, FC_FONTFORMAT, 0, &format) != FcResultMatch) return false;
  const char* name = reinterpret_cast<const char*>(format);
  return std::strcmp(name, "TrueType") == 0 || std::strcmp(name, "CFF") == 0;
}

// Fontconfig's best faces for a family and weight, best first, optionally only those that
// have a character. Calls use(file, index) until it returns true.
template <typename Use>
void eachCandidate(const QString& family, bool bold, const std::u32string& needed, Use use) {
  FcPattern* pattern = FcPatternCreate();
  const QByteArray name = family.toUtf8();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.constData()));
  FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  FcPatternAddInteger(pattern, FC_SLANT, FC_SLANT_ROMAN);
  FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
  if (!needed.empty()) {
    FcCharSet* chars = FcCharSetCreate();
    for (const char32_t c : needed) FcCharSetAddChar(chars, c);
    FcPatternAddCharSet(pattern, FC_CHARSET, chars);
    FcCharSetDestroy(chars);
  }
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcFontSet* fonts = FcFontSort(nullptr, pattern, FcFalse, nullptr, &result);
  for (int i = 0; fonts && i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    FcChar8* file = nullptr;
    int index = 0;
    if (!embeddable(font) || FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) {
      continue;
    }
    FcPatternGetInteger(font, FC_INDEX, 0, &index);
    if (!needed.empty()) {
      FcCharSet* chars = nullptr;
      if (FcPatternGetCharSet(font, FC_CHARSET, 0, &chars) != FcResultMatch ||
          !std::all_of(needed.begin(), needed.end(),
                       [chars](char32_t c) { return FcCharSetHasChar(chars, c); })) {
        continue;
      }
    }
    if (use(std::string(reinterpret_cast<const char*>(file)), unsigned(index & 0xFFFF))) break;
  }
  if (fonts) FcFontSetDestroy(fonts);
  FcPatternDestroy(pattern);
}

}  // namespace

// Fontconfig reads its configuration at the first question put to it, which a catalog whose
// typefaces were kept from an earlier run, and whose text they cover, never puts.
FontCatalog::FontCatalog() : buffer_(hb_buffer_create()) {}

FontCatalog::~FontCatalog() { hb_buffer_destroy(buffer_); }

int FontCatalog::fontFile(const std::string& file, unsigned index) {
  const auto key = std::make_pair(file, index);
  if (const auto found = byFile_.find(key); found != byFile_.end()) return found->second;
  std::unique_ptr<PdfFont> font = PdfFont::open(file, index);
  int id = kNoFont;
  if (font) {
    id = int(fonts_.size());
    fonts_.push_back(std::move(font));
  }
  byFile_.emplace(key, id);
  return id;
}

void FontCatalog::noteMissing(char32_t c) { missedCjk_ = missedCjk_ || isCjk(c); }

int FontCatalog::typeface(const QString& family, bool bold) {
  // Row after row asks for the same typeface.
  if (last_ && last_->first.second == bold && last_->first.first == family) return last_->second;
  const auto key = std::make_pair(family, bold);
  if (const auto found = typefaces_.find(key); found != typefaces_.end()) {
    last_ = &*found;
    return found->second;
  }
  int id = kNoFont;
  const std::string name = family.toStdString();
  if (const auto kept = typefaceCache_.find(name, bold)) id = fontFile(kept->file, kept->index);
  if (id == kNoFont) {
    FontFace chosen;
    eachCandidate(family, bold, {}, [&](const std::string& file, unsigned index) {
      id = fontFile(file, index);
      chosen = FontFace{file, index};
      return id != kNoFont;
    });
    if (id != kNoFont) typefaceCache_.remember(name, bold, chosen);
  }
  typefaces_.emplace(key, id);
  if (id != kNoFont) requests_.emplace(id, key);
  return id;
}

int FontCatalog::fallbackFor(char32_t c, int typeface) {
  const auto key = std::make_pair(typeface, c);
  if (const auto found = fallbacks_.find(key); found != fallbacks_.end()) return found->second;
  const int id = fontWithAll(std::u32string(1, c), typeface);
  fallbacks_.emplace(key, id);
  return id;
}

bool FontCatalog::hasAll(int font, const std::u32string& characters) {
  std::uint32_t glyph;
  return std::all_of(characters.begin(), characters.end(),
                     [&](char32_t c) { return fonts_[std::size_t(font)]->glyphOf(c, glyph); });
}

int FontCatalog::fontWithAll(const std::u32string& characters, int typeface) {
  // A fallback font already taken for a character of the same script most likely has these
  // too, and asking it is far quicker than asking fontconfig.
  for (const int font : fallbackFonts_) {
    if (hasAll(font, characters)) return font;
  }
  // Asking with the typeface's own family and weight puts faces like it first.
  int id = kNoFont;
  const auto& [family, bold] = requests_[typeface];
  eachCandidate(family, bold, characters, [&](const std::string& file, unsigned index) {
    const int font = fontFile(file, index);
    if (font == kNoFont || !hasAll(font, characters)) return false;
    id = font;
    return true;
  });
  if (id != kNoFont && id != typeface &&
      std::find(fallbackFonts_.begin(), fallbackFonts_.end(), id) == fallbackFonts_.end()) {
    fallbackFonts_.push_back(id);
  }
  return id;
}

int FontCatalog::fontFor(char32_t c, int typeface, int previous) {
  if (isControl(c)) return kInvisible;
  std::uint32_t glyph;
  if (fonts_[std::size_t(typeface)]->glyphOf(c, glyph)) return typeface;
  // A mark stays with the font of the letter it sits on, where that font has it.
  if (previous >= 0 && isMark(c) && fonts_[std::size_t(previous)]->glyphOf(c, glyph)) {
    return previous;
  }
  return fallbackFor(c, typeface);
}

int FontCatalog::clusterFont(const std::u32string& cluster, int typeface) {
  if (hasAll(typeface, cluster)) return typeface;
  const auto key = std::make_pair(typeface, cluster);
  if (const auto found = clusterFonts_.find(key); found != clusterFonts_.end()) {
    return found->second;
  }
  const int id = fontWithAll(cluster, typeface);
  clusterFonts_.emplace(key, id);
  return id;
}

int FontCatalog::clusterAt(const char16_t* text, std::size_t length, std::size_t from, int typeface,
                           int previous, std::size_t& end, bool& shaped) {
  std::size_t size = 1;
  const char32_t base = codePointAt(text, length, from, size);
  end = from + size;
  shaped = needsShaping(base);
  // Most characters carry no mark, and no mark lies below U+0300.
  if (end >= length || text[end] < 0x300 || isMark(base) || isControl(base)) {
    return fontFor(base, typeface, previous);
  }
  std::u32string cluster(1, base);
  while (end < length && cluster.size() <= kMostMarksInACluster) {
    const char32_t c = codePointAt(text, length, end, size);
    if (!isMark(c)) break;
    cluster += c;
    end += size;
  }
  if (cluster.size() == 1) return fontFor(base, typeface, previous);
  // A base and its marks come from one font that has them all, so that the marks are
  // placed on their base by that font's own rules; only where no font has them all does
  // each take the font that has it.
  shaped = true;
  const int font = clusterFont(cluster, typeface);
  if (font != kNoFont) return font;
  end = from + (base >= 0x10000 ? 2 : 1);
  return fontFor(base, typeface, previous);
}

GlyphRun& FontCatalog::runFor(int font, LineLayout& out) {
  if (out.runCount > 0 && out.runs[out.runCount - 1].font == font) {
    return out.runs[out.runCount - 1];
  }
  if (out.runs.size() == out.runCount) out.runs.emplace_back();
  GlyphRun& run = out.runs[out.runCount++];
  run.font = font;
  run.glyphs.clear();
  return run;
}

void FontCatalog::addNominal(int font, const char16_t* text, std::size_t from, std::size_t to,
                             double scale, double maxWidth, LineLayout& out) {
  PdfFont& face = *fonts_[std::size_t(font)];
  GlyphRun* run = nullptr;
  for (std::size_t at = from, size = 1; at < to; at += size) {
    const char32_t c = codePointAt(text, to, at, size);
    if (out.width >= maxWidth - kSlack) {
      out.cut = true;
      return;
    }
    std::uint32_t glyph = 0;
    face.glyphOf(c, glyph);
    const std::int32_t advance = face.advanceOf(glyph);
    face.use(glyph, c);
    if (!run) run = &runFor(font, out);
    run->glyphs.push_back({glyph, advance, 0});
    out.width += advance * scale;
    if (out.width > maxWidth + kSlack) out.cut = true;
  }
}

void FontCatalog::addShaped(int font, const char16_t* text, std::size_t length, std::size_t from,
                            std::size_t to, double scale, double maxWidth, bool rightToLeft,
                            LineLayout& out) {
  PdfFont& face = *fonts_[std::size_t(font)];
  hb_buffer_clear_contents(buffer_);
  hb_buffer_add_utf16(buffer_, reinterpret_cast<const std::uint16_t*>(text), int(length),
                      unsigned(from), int(to - from));
  hb_buffer_guess_segment_properties(buffer_);
  hb_buffer_set_direction(buffer_, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_shape(face.hbFont(), buffer_, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer_, &count);
  const hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer_, nullptr);
  GlyphRun* run = nullptr;
  for (unsigned i = 0; i < count; ++i) {
    if (out.width >= maxWidth - kSlack) {
      out.cut = true;
      return;
    }
    const unsigned cluster = infos[i].cluster;
    const bool firstOfCluster = i == 0 || infos[i - 1].cluster != cluster;
    // Where the cluster's text ends: at the cluster drawn next, or, right to left, at the
    // one drawn before it.
    unsigned next = unsigned(to);
    if (rightToLeft) {
      if (firstOfCluster && i > 0) next = infos[i - 1].cluster;
    } else {
      for (unsigned k = i + 1; k < count; ++k) {
        if (infos[k].cluster != cluster) {
          next = infos[k].cluster;
          break;
        }
      }
    }
    if (firstOfCluster && next > cluster) {
      face.use(infos[i].codepoint, text + cluster, next - cluster);
    } else {
      face.use(infos[i].codepoint, nullptr, 0);
    }
    if (!run) run = &runFor(font, out);
    run->glyphs.push_back({infos[i].codepoint, positions[i].x_advance, positions[i].x_offset});
    out.width += positions[i].x_advance * scale;
    if (out.width > maxWidth + kSlack) out.cut = true;
  }
}

FontCatalog::PlainBlock* FontCatalog::unknownPlainBlock() {
  static PlainBlock unknown;
  return &unknown;
}

FontCatalog::PlainTable::PlainTable() { blocks.fill(unknownPlainBlock()); }

FontCatalog::PlainTable& FontCatalog::plainTableOf(int typeface) {
  if (plain_.size() <= std::size_t(typeface)) plain_.resize(std::size_t(typeface) + 1);
  return plain_[std::size_t(typeface)];
}

FontCatalog::PlainGlyph& FontCatalog::ownPlainGlyph(PlainTable& table, char16_t c) {
  PlainBlock*& block = table.blocks[c >> 8];
  if (block == unknownPlainBlock()) {
    block = table.owned.emplace_back(std::make_unique<PlainBlock>()).get();
  }
  return (*block)[c & 0xFF];
}

void FontCatalog::findPlainGlyph(int typeface, char16_t c, PlainGlyph& found) {
  found.kind = PlainGlyph::Kind::Other;
  if (c < 0x20 || isControl(c) || (c >= 0xD800 && c < 0xE000) || needsShaping(c)) return;
  // Printing composes letters and marks; a character that composition would change, such as
  // the Angstrom sign, is not printed as itself.
  if (c >= 0x80) {
    const QString alone(QChar{c});
    if (alone.normalized(QString::NormalizationForm_C) != alone) return;
  }
  int font = fontFor(c, typeface, kNoFont);
  // A character no font has shows as the typeface's empty box.
  const bool missing = font == kNoFont;
  if (missing) {
    font = typeface;
    noteMissing(c);
  }
  PdfFont& face = *fonts_[std::size_t(font)];
  std::uint32_t glyph = 0;
  if (!missing) face.glyphOf(c, glyph);
  const std::int32_t advance = face.advanceOf(glyph);
  // A line of glyphs narrower than a fifth of the size is cut by the count of its characters,
  // which only the general way keeps.
  if (std::int64_t(advance) * 5 < std::int64_t(face.unitsPerEm())) return;
  found.kind = PlainGlyph::Kind::Plain;
  found.missing = missing;
  found.turnsRightToLeft = needsBidi(std::u16string_view(&c, 1));
  found.font = font;
  found.glyph = glyph;
  found.advance = advance;
}

void FontCatalog::noteUniform(PlainTable& table, int typeface, char16_t c,
                              const PlainGlyph& glyph) {
  if (c < 0x20 || c >= 0x7F || glyph.font != typeface || glyph.missing ||
      glyph.codeTextSize != 1 || glyph.codeText[0] != char(c)) {
    return;
  }
  if (table.uniformAdvance == 0) table.uniformAdvance = glyph.advance;
  table.uniform[c] = glyph.advance == table.uniformAdvance;
}

// Lays out a line as layOutPlainText does when every character is one of the table's
// uniform ones and the line surely stays short of the edge; returns false, with nothing laid
// out, for any other line.
template <typename Char>
bool FontCatalog::layOutUniform(const PlainTable& table, int typeface,
                                std::basic_string_view<Char> text, double size, double maxWidth,
                                PlainLine& out) {
  using Unit = std::make_unsigned_t<Char>;
  if (table.uniformAdvance <= 0 || text.empty()) return false;
  for (const Char c : text) {
    const auto unit = static_cast<Unit>(c);
    if (unit >= 0x80 || !table.uniform[unit]) return false;
  }
  // The widths compared are those layOutPlainText compares at the line's last glyph, before
  // and after its advance: short of these, it neither cuts nor stops.
  const double scale = size / fonts_[std::size_t(typeface)]->unitsPerEm();
  const auto count = std::int64_t(text.size());
  const std::int64_t units = count * table.uniformAdvance;
  if (units - table.uniformAdvance >= unitsSurelyShort(maxWidth - kSlack, scale) ||
      units >= unitsSurelyShort(maxWidth + kSlack, scale)) {
    return false;
  }
  if (out.codes.size() < text.size() + PdfFont::kMostCodeBytes) {
    out.codes.resize(std::max(2 * out.codes.size(), text.size() + PdfFont::kMostCodeBytes));
  }
  std::copy(text.begin(), text.end(), out.codes.begin());
  out.runs.clear();
  out.runs.push_back({typeface, text.size()});
  out.shown = text.size();
  out.width = double(units) * scale;
  out.cut = false;
  out.missing = 0;
  return true;
}

namespace {

// Sets the glyphs of plain characters one after another into a PlainLine. Within a run of one
// font the advances are summed in whole font units, so that most glyphs are known to stay
// short of the edge by comparing integers; the width is the runs' widths added up. The
// glyphs' codes are written as they are met.
class PlainLineWriter {
 public:
  using PlainLine = FontCatalog::PlainLine;
  using PlainGlyph = FontCatalog::PlainGlyph;

  PlainLineWriter(PlainLine& out, double size, double maxWidth)
      : out_(out), size_(size), maxWidth_(maxWidth) {
    out_.runs.clear();
    codes_ = out_.codes.data();
    codesLimit_ = codes_ + out_.codes.size();
  }

  int font() const { return font_; }

  // Begins a run of another font.
  void startRun(int font, unsigned unitsPerEm) {
    if (font_ != kNoFont) out_.runs.push_back({font_, written()});
    before_ += double(units_) * scale_;
    font_ = font;
    scale_ = size_ / unitsPerEm;
    units_ = 0;
    // No glyph starts at the edge or beyond it, and one that ends past it is cut there;
    // below these widths in units neither can happen.
    const double room = maxWidth_ - before_;
    startEdge_ = room - kSlack;
    endEdge_ = room + kSlack;
    startsShort_ = unitsSurelyShort(startEdge_, scale_);
    endsShort_ = unitsSurelyShort(endEdge_, scale_);
  }

  // Whether a glyph set next would start at the edge or beyond it.
  bool atEdge() const { return units_ >= startsShort_ && double(units_) * scale_ >= startEdge_; }

  // Sets a glyph of the run's font; returns whether it ends past the edge.
  bool add(const PlainGlyph& glyph) {
    if (codesLimit_ - codes_ < std::ptrdiff_t(PdfFont::kMostCodeBytes)) {
      const std::size_t done = written();
      out_.codes.resize(std::max<std::size_t>(256, 2 * out_.codes.size()));
      codes_ = out_.codes.data() + done;
      codesLimit_ = out_.codes.data() + out_.codes.size();
    }
    std::memcpy(codes_, glyph.codeText.data(), PdfFont::kMostCodeBytes);
    codes_ += glyph.codeTextSize;
    missing_ += glyph.missing;
    units_ += glyph.advance;
    return units_ >= endsShort_ && double(units_) * scale_ > endEdge_;
  }

  // Ends the line, of which `shown` characters show.
  void finish(std::size_t shown, bool cut) {
    // A line cut where a new font would begin ends with the run before it.
    if (written() > (out_.runs.empty() ? 0 : out_.runs.back().codesEnd)) {
      out_.runs.push_back({font_, written()});
    }
    out_.shown = shown;
    out_.width = before_ + double(units_) * scale_;
    out_.cut = cut;
    out_.missing = missing_;
  }

 private:
  std::size_t written() const { return std::size_t(codes_ - out_.codes.data()); }

  PlainLine& out_;
  const double size_;
  const double maxWidth_;
  double before_ = 0;  // the width of the runs before this one
  int font_ = kNoFont;
  double scale_ = 0;
  std::int64_t units_ = 0;
  double startEdge_ = 0;
  double endEdge_ = 0;
  std::int64_t startsShort_ = 0;
  std::int64_t endsShort_ = 0;
  int missing_ = 0;
  char* codes_;
  char* codesLimit_;
};

}  // namespace

template <typename Char>
bool FontCatalog::layOutPlainText(int typeface, std::basic_string_view<Char> text, double size,
                                  double maxWidth, PlainLine& out) {
  using Unit = std::make_unsigned_t<Char>;
  PlainTable& table = plainTableOf(typeface);
  if (layOutUniform(table, typeface, text, size, maxWidth, out)) return true;
  PlainLineWriter line(out, size, maxWidth);
  bool cut = false;
  bool unsettled = false;  // a glyph is not yet recorded, so its code is not yet known
  std::size_t at = 0;
  for (; at < text.size(); ++at) {
    const char16_t c = static_cast<Unit>(text[at]);
    // A byte of another encoding is no character of its own here.
    if constexpr (sizeof(Char) == 1) {
      if (c >= 0x80) return false;
    }
    const PlainGlyph* glyph = &plainGlyphOf(table, c);
    if (glyph->settledFont != line.font()) {
      if (glyph->kind == PlainGlyph::Kind::Unknown) {
        PlainGlyph& own = ownPlainGlyph(table, c);
        findPlainGlyph(typeface, c, own);
        glyph = &own;
      }
      if (glyph->kind != PlainGlyph::Kind::Plain) return false;
      unsettled |= glyph->settledFont == PlainGlyph::kUnsettled;
      if (glyph->font != line.font()) {
        line.startRun(glyph->font, fonts_[std::size_t(glyph->font)]->unitsPerEm());
      }
    }
    if (line.atEdge()) {
      cut = true;
      break;
    }
    if (line.add(*glyph)) {
      cut = true;
      ++at;
      break;
    }
  }
  // A mark on the last letter that shows would have to come with it.
  if (cut && at < text.size() && static_cast<Unit>(text[at]) >= 0x300) {
    const char16_t next = static_cast<Unit>(text[at]);
    PlainGlyph& glyph = ownPlainGlyph(table, next);
    if (glyph.kind == PlainGlyph::Kind::Unknown) findPlainGlyph(typeface, next, glyph);
    if (glyph.kind != PlainGlyph::Kind::Plain) return false;
  }
  if (unsettled) {
    // The glyphs met for the first time are recorded in the order they show, which gives
    // them their codes; laid out again, the line then finds every code it shows. (The glyph
    // met last may be one that does not show, and stays unrecorded.)
    bool recorded = false;
    for (std::size_t i = 0; i < at; ++i) {
      const char16_t c = static_cast<Unit>(text[i]);
      PlainGlyph& glyph = ownPlainGlyph(table, c);
      if (glyph.settledFont != PlainGlyph::kUnsettled) continue;
      PdfFont& face = *fonts_[std::size_t(glyph.font)];
      if (glyph.missing) {
        face.use(glyph.glyph, nullptr, 0);
      } else {
        face.use(glyph.glyph, c);
      }
      glyph.codeTextSize =
          std::uint8_t(PdfFont::writeCode(face.codeOf(glyph.glyph), glyph.codeText.data()));
      glyph.settledFont = glyph.font;
      noteUniform(table, typeface, c, glyph);
      recorded = true;
    }
    if (recorded) return layOutPlainText(typeface, text, size, maxWidth, out);
  }
  line.finish(at, cut);
  return true;
}

bool FontCatalog::layOutPlain(int typeface, std::u16string_view text, double size, double maxWidth,
                              PlainLine& out) {
  return layOutPlainText(typeface, text, size, maxWidth, out);
}

bool FontCatalog::layOutPlain(int typeface, std::string_view text, double size, double maxWidth,
                              PlainLine& out) {
  return layOutPlainText(typeface, text, size, maxWidth, out);
}

bool FontCatalog::layOutPlainUtf8(int typeface, std::string_view bytes, double size,
                                  double maxWidth, PlainLine& out) {
  // The bytes are decoded and checked as textfile::decodePlainUtf8 decodes and checks them,
  // and laid out as layOutPlainText lays out what it makes of them, up to where that would
  // record a glyph, cut the line or leave it for the general way: there this gives up.
  if (bytes.starts_with(textfile::kByteOrderMark)) return false;
  const PlainTable& table = plainTableOf(typeface);
  PlainLineWriter line(out, size, maxWidth);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* const end = in + bytes.size();
  std::size_t shown = 0;
  while (in < end) {
    char16_t c;
    if (!textfile::nextPlainUtf8(in, end, c)) return false;
    const PlainGlyph& glyph = plainGlyphOf(table, c);
    if (glyph.settledFont != line.font()) {
      // Not yet looked up, no plain character, or not yet recorded: left to layOutPlain.
      if (glyph.settledFont < 0) return false;
      line.startRun(glyph.settledFont, fonts_[std::size_t(glyph.settledFont)]->unitsPerEm());
    }
    if (glyph.turnsRightToLeft || line.atEdge() || line.add(glyph)) return false;
    ++shown;
  }
  line.finish(shown, false);
  return true;
}

// Lays out a line of plain characters glyph by glyph from the table, as the general way
// would lay it out; returns false, with nothing laid out or recorded as used, for any other
// line.
bool FontCatalog::layOutPlainLine(int typeface, const char16_t* text, std::size_t length,
                                  double size, double maxWidth, LineLayout& out) {
  if (!layOutPlain(typeface, std::u16string_view(text, length), size, maxWidth, plainLine_)) {
    return false;
  }
  out.width = plainLine_.width;
  out.cut = plainLine_.cut;
  out.missing = plainLine_.missing;
  const PlainTable& table = plain_[std::size_t(typeface)];
  for (std::size_t i = 0; i < plainLine_.shown; ++i) {
    const PlainGlyph& glyph = plainGlyphOf(table, text[i]);
    runFor(glyph.font, out).glyphs.push_back({glyph.glyph, glyph.advance, 0});
  }
  return true;
}

std::size_t FontCatalog::mostUnitsLaidOut(double maxWidth, double size) {
  // Marks take no room of their own, so a line of nothing but marks would never reach the
  // edge: past a few marks to each character that can show, the rest cannot show either.
  // A plain character is at least a fifth of the size wide, so plain lines stop sooner.
  return std::size_t(maxWidth / (size * 0.2)) * kMarksPerCharacter + 64;
}

void FontCatalog::layOut(int typeface, const QString& line, double size, double maxWidth,
                         LineLayout& out) {
  out.clear();
  const auto* text = reinterpret_cast<const char16_t*>(line.constData());
  const std::size_t length = std::size_t(line.size());
  if (layOutPlainLine(typeface, text, length, size, maxWidth, out)) return;
  layOutUnits(typeface, text, length, 0, length, size, maxWidth, false, out);
}

void FontCatalog::layOutRun(int typeface, std::u16string_view line, std::size_t from,
                            std::size_t to, double size, bool rightToLeft, LineLayout& out) {
  out.clear();
  layOutUnits(typeface, line.data(), line.size(), from, to, size,
              std::numeric_limits<double>::max(), rightToLeft, out);
  // Each font's glyphs came shaped in the order they stand; so must the fonts' runs.
  if (rightToLeft) {
    std::reverse(out.runs.begin(), out.runs.begin() + std::ptrdiff_t(out.runCount));
  }
}

void FontCatalog::layOutUnits(int typeface, const char16_t* text, std::size_t length,
                              std::size_t from, std::size_t to, double size, double maxWidth,
                              bool rightToLeft, LineLayout& out) {
  const bool bounded = maxWidth < std::numeric_limits<double>::max();
  const std::size_t limit = bounded ? mostUnitsLaidOut(maxWidth, size) : to;
  std::size_t at = from;
  int previous = kNoFont;
  while (at < to && !out.cut) {
    if (at >= limit) {
      out.cut = true;
      break;
    }
    // How much text could still show: no glyph of a text font is narrower than a fifth of
    // its size, so this many characters more always reach past the edge.
    const std::size_t room = bounded ? std::size_t((maxWidth - out.width) / (size * 0.2)) + 16 : to;
    std::size_t end = at;
    bool shaped = false;
    const int font = clusterAt(text, to, at, typeface, previous, end, shaped);
    // Right to left, every glyph is placed by shaping, which also mirrors brackets.
    shaped = shaped || rightToLeft;
    while (end < to && end - at < room && end < limit) {
      // Most text is letters below the marks, each a cluster of its own: the quick way.
      const char16_t unit = text[end];
      if (unit >= 0x20 && unit < 0x7f && (end + 1 == to || text[end + 1] < 0x300)) {
        if (fontFor(unit, typeface, font) != font) break;
        ++end;
        continue;
      }
      std::size_t next = end;
      bool clusterShaped = false;
      if (clusterAt(text, to, end, typeface, font, next, clusterShaped) != font) break;
      shaped = shaped || clusterShaped;
      end = next;
    }
    if (font == kNoFont) {
      // Shown as the typeface's empty box, and counted.
      PdfFont& face = *fonts_[std::size_t(typeface)];
      const double scale = size / face.unitsPerEm();
      for (std::size_t k = at, n = 1; k < end && !out.cut; k += n) {
        const char32_t c = codePointAt(text, to, k, n);
        if (out.width >= maxWidth - kSlack) {
          out.cut = true;
          break;
        }
        ++out.missing;
        noteMissing(c);
        face.use(0, nullptr, 0);
        runFor(typeface, out).glyphs.push_back({0, face.advanceOf(0), 0});
        out.width += face.advanceOf(0) * scale;
        if (out.width > maxWidth + kSlack) out.cut = true;
      }
    } else if (font != kInvisible) {
      const double scale = size / fonts_[std::size_t(font)]->unitsPerEm();
      if (shaped) {
        addShaped(font, text, length, at, end, scale, maxWidth, rightToLeft, out);
      } else {
        addNominal(font, text, at, end, scale, maxWidth, out);
      }
      previous = font;
    }
    at = end;
  }
  // Text left unlaid past the edge is cut too.
  if (!out.cut && at < to && out.width >= maxWidth - kSlack) out.cut = true;
}

}  // namespace printing
