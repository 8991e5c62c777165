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
  // none this program can embed.
  int typeface(const QString& family, bool bold);

  // Lays out a line (tabs already turned into spaces) at the given size in points, starting
  // with the typeface's font and falling back where it lacks a character. Glyphs that start
  // at or beyond maxWidth points are left out, and what lies past them is not looked at.
  void layOut(int typeface, const QString& text, double size, double maxWidth, LineLayout& out);

  // How much of a line of printable ASCII characters shows: its first `shown` characters,
  // `width` points wide; `cut` when the rest reaches past the edge.
  struct PlainLine {
    std::size_t shown = 0;
    double width = 0;
    bool cut = false;
  };

  // Measures a line as layOut lays it out when it is printable ASCII that the typeface has
  // every glyph of, and records the glyphs that show as used; returns false, with nothing
  // recorded, for any other line. Such lines are one run of the typeface's own glyphs, each
  // at its own advance, written with the one-byte codes plainCodes gives.
  bool layOutPlain(int typeface, std::u16string_view text, double size, double maxWidth,
                   PlainLine& out);
  // The same for a line of bytes, one character each.
  bool layOutPlain(int typeface, std::string_view text, double size, double maxWidth,
                   PlainLine& out);

  // The code of each printable ASCII character's glyph in a typeface that lays out plain
  // lines (see PdfFont::codeOf).
  const std::array<char, 128>& plainCodes(int typeface) { return asciiGlyphsOf(typeface).code; }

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
                 std::size_t to, double scale, double maxWidth, LineLayout& out);
  GlyphRun& runFor(int font, LineLayout& out);
  bool layOutPlainLine(int typeface, const char16_t* text, std::size_t length, double size,
                       double maxWidth, LineLayout& out);

  // The glyphs of the printable ASCII characters in a typeface, looked up once: most lines
  // of most books are nothing else.
  struct AsciiGlyphs {
    bool known = false;
    bool complete = false;  // the typeface has every one of them
    std::array<std::uint32_t, 128> glyph{};
    std::array<std::int32_t, 128> advance{};
    std::array<char, 128> code{};
    // The characters whose glyphs were recorded as used, a bit each.
    std::array<std::uint64_t, 2> recorded{};
  };
  AsciiGlyphs& asciiGlyphsOf(int typeface);
  template <typename Char>
  bool layOutPlainText(int typeface, std::basic_string_view<Char> text, double size,
                       double maxWidth, PlainLine& out);

  std::vector<std::unique_ptr<PdfFont>> fonts_;
  std::map<std::pair<std::string, unsigned>, int> byFile_;
  std::map<std::pair<QString, bool>, int> typefaces_;
  const std::pair<const std::pair<QString, bool>, int>* last_ = nullptr;  // asked for last
  std::map<int, std::pair<QString, bool>> requests_;  // the family and weight of a typeface
  std::map<std::pair<int, char32_t>, int> fallbacks_;
  std::map<std::pair<int, std::u32string>, int> clusterFonts_;
  std::vector<int> fallbackFonts_;  // in the order they were first taken
  std::vector<AsciiGlyphs> ascii_;  // by font
  hb_buffer_t* buffer_;
};

}  // namespace printing
