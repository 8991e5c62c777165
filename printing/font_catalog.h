#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "printing/pdf_font.h"
#include "printing/typeface_cache.h"

struct hb_buffer_t;

namespace printing {

// One glyph of a laid-out line, in units of its font.
struct PlacedGlyph {
  std::uint32_t glyph;
  std::int32_t advance;
  std::int32_t xOffset;
};

// Glyphs in a row that come from one font.
struct GlyphRun {
  int font = 0;
  std::vector<PlacedGlyph> glyphs;
};

// A line of text turned into glyphs, as far as it can show.
struct LineLayout {
  std::vector<GlyphRun> runs;  // only the first runCount are in use; the rest keep capacity
  std::size_t runCount = 0;
  double width = 0;  // points, of the glyphs laid out
  bool cut = false;  // the text reaches past the width it was given
  int missing = 0;   // characters no font has

  void clear() {
    runCount = 0;
    width = 0;
    cut = false;
    missing = 0;
  }
};

// The fonts of a document: the typefaces asked for by name, found through fontconfig, and
// the fonts fontconfig offers for characters they lack. Turns lines of text into glyphs.
class FontCatalog {
 public:
  FontCatalog();
  ~FontCatalog();
  FontCatalog(const FontCatalog&) = delete;
  FontCatalog& operator=(const FontCatalog&) = delete;

  // Returns the font fontconfig gives for a family name, bold or not, or -1 when it gives
  // none this program can embed. The choice is kept for later runs (see TypefaceCache).
  int typeface(const QString& family, bool bold);

  // Whether a character of Chinese, Japanese or Korean was met that no installed font has.
  bool missedCjk() const { return missedCjk_; }

  // Lays out a line (tabs already turned into spaces) at the given size in points, starting
  // with the typeface's font and falling back where it lacks a character. Glyphs that start
  // at or beyond maxWidth points are left out, and what lies past them is not looked at.
  void layOut(int typeface, const QString& text, double size, double maxWidth, LineLayout& out);

  // Lays out the units from … to of a line (tabs already turned into spaces) as one run of
  // the bidirectional algorithm, in its direction and whole, shaped with the rest of the line
  // around it. Its glyphs, and their fonts' runs, stand in the order they are drawn, left to
  // right; right to left, HarfBuzz mirrors brackets.
  void layOutRun(int typeface, std::u16string_view line, std::size_t from, std::size_t to,
                 double size, bool rightToLeft, LineLayout& out);

  // The most UTF-16 units of a line that layOut and layOutPlain look at in maxWidth points
  // at a size, but for a cluster of marks past them: a line that goes on past them is cut.
  static std::size_t mostUnitsLaidOut(double maxWidth, double size);

  // How much of a line of plain characters shows: its first `shown` characters, `width`
  // points wide; `cut` when the rest reaches past the edge. `missing` of those are in no font.
  // Their glyphs' codes, as a PDF string holds them (see PdfFont::writeCode), stand in
  // `codes` in runs of one font. A line kept from one use to the next allocates nothing.
  struct PlainLine {
    std::size_t shown = 0;
    double width = 0;
    bool cut = false;
    int missing = 0;
    struct Run {
      int font;
      std::size_t codesEnd;  // where its codes end in `codes`
    };
    std::vector<Run> runs;
    std::string codes;  // longer than the runs' codes, which start at its beginning
  };

  // How a plain character lays out: as one font's own glyph at its own advance, whatever
  // stands beside it, or as the typeface's empty box when no font has it. A character is
  // plain when it needs no shaping, is no mark, control or tab, is its own composed form and
  // takes room. Most characters of most books are; a typeface finds out once for each
  // character of the basic plane it meets.
  struct PlainGlyph {
    enum class Kind : std::uint8_t { Unknown, Plain, Other };
    Kind kind = Kind::Unknown;
    bool missing = false;  // in no font
    bool turnsRightToLeft = false;  // see needsBidi
    // Its code as a PDF string holds it, once recorded (see PdfFont::writeCode).
    std::uint8_t codeTextSize = 0;
    std::array<char, PdfFont::kMostCodeBytes> codeText{};
    int font = 0;
    // The font once the glyph is recorded as used, which gave it its code; kUnsettled until
    // then. A line of recorded glyphs needs no more than a comparison a glyph.
    int settledFont = kUnsettled;
    std::uint32_t glyph = 0;
    std::int32_t advance = 0;  // font units
    static constexpr int kUnsettled = -3;
  };

  // Measures a line as layOut lays it out when all of it that shows is plain characters,
  // and records the glyphs that show as used; returns false, with nothing recorded, for any
  // other line. The line's glyphs are then the PlainGlyph of each of its characters.
  bool layOutPlain(int typeface, std::u16string_view text, double size, double maxWidth,
                   PlainLine& out);
  // The same for a line of printable ASCII bytes; a byte above 0x7F makes it no plain line.
  bool layOutPlain(int typeface, std::string_view text, double size, double maxWidth,
                   PlainLine& out);
  // Lays out bytes of UTF-8 as layOutPlain lays out the UTF-16 units that
  // textfile::decodePlainUtf8 makes of them, when they decode that way, hold no character
  // that could set any of them right to left (see needsBidi), and show whole in glyphs already
  // recorded as used; returns false, with nothing recorded, for any other bytes. Most rows of
  // a book that are not ASCII are laid out without being decoded first.
  bool layOutPlainUtf8(int typeface, std::string_view bytes, double size, double maxWidth,
                       PlainLine& out);

  PdfFont& font(int index) { return *fonts_[std::size_t(index)]; }

 private:
  int fontFor(char32_t c, int typeface, int previous);
  int clusterFont(const std::u32string& cluster, int typeface);
  int clusterAt(const char16_t* text, std::size_t length, std::size_t from, int typeface,
                int previous, std::size_t& end, bool& shaped);
  int fallbackFor(char32_t c, int typeface);
  bool hasAll(int font, const std::u32string& characters);
  int fontWithAll(const std::u32string& characters, int typeface);
  int fontFile(const std::string& file, unsigned index);
  void addNominal(int font, const char16_t* text, std::size_t from, std::size_t to, double scale,
                  double maxWidth, LineLayout& out);
  void addShaped(int font, const char16_t* text, std::size_t length, std::size_t from,
                 std::size_t to, double scale, double maxWidth, bool rightToLeft, LineLayout& out);
  void layOutUnits(int typeface, const char16_t* text, std::size_t length, std::size_t from,
                   std::size_t to, double size, double maxWidth, bool rightToLeft, LineLayout& out);
  GlyphRun& runFor(int font, LineLayout& out);
  bool layOutPlainLine(int typeface, const char16_t* text, std::size_t length, double size,
                       double maxWidth, LineLayout& out);

  using PlainBlock = std::array<PlainGlyph, 256>;
  // The plain glyphs of a typeface by the character's high byte. A block no character was
  // looked up in yet is one shared block of unknown characters, never written, so that a
  // character is found without asking first whether its block is there.
  struct PlainTable {
    PlainTable();
    std::array<PlainBlock*, 256> blocks;
    std::vector<std::unique_ptr<PlainBlock>> owned;
    // The printable ASCII characters recorded as the typeface's own glyphs, written as
    // themselves, at one advance: the first such glyph's. A line of nothing else, as most
    // lines of a book in a fixed-pitch typeface are, needs one look at each character.
    std::array<bool, 128> uniform{};
    std::int32_t uniformAdvance = 0;
  };
  static PlainBlock* unknownPlainBlock();
  static const PlainGlyph& plainGlyphOf(const PlainTable& table, char16_t c) {
    return (*table.blocks[c >> 8])[c & 0xFF];
  }
  PlainTable& plainTableOf(int typeface);
  // The glyph of a character in a block of its own, made if it is not there.
  static PlainGlyph& ownPlainGlyph(PlainTable& table, char16_t c);
  void findPlainGlyph(int typeface, char16_t c, PlainGlyph& found);
  static void noteUniform(PlainTable& table, int typeface, char16_t c, const PlainGlyph& glyph);
  template <typename Char>
  bool layOutUniform(const PlainTable& table, int typeface, std::basic_string_view<Char> text,
                     double size, double maxWidth, PlainLine& out);
  template <typename Char>
  bool layOutPlainText(int typeface, std::basic_string_view<Char> text, double size,
                       double maxWidth, PlainLine& out);

  std::vector<std::unique_ptr<PdfFont>> fonts_;
  std::map<std::pair<std::string, unsigned>, int> byFile_;
  TypefaceCache typefaceCache_;  // fontconfig's choices of earlier runs
  std::map<std::pair<QString, bool>, int> typefaces_;
  const std::pair<const std::pair<QString, bool>, int>* last_ = nullptr;  // asked for last
  std::map<int, std::pair<QString, bool>> requests_;  // the family and weight of a typeface
  std::map<std::pair<int, char32_t>, int> fallbacks_;
  std::map<std::pair<int, std::u32string>, int> clusterFonts_;
  std::vector<int> fallbackFonts_;  // in the order they were first taken
  std::vector<PlainTable> plain_;   // by typeface
  PlainLine plainLine_;  // layOutPlainLine's, kept for its buffers
  hb_buffer_t* buffer_;
  void noteMissing(char32_t c);
  bool missedCjk_ = false;
};

}  // namespace printing
