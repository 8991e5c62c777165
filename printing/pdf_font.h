#pragma once

#include <hb.h>

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace printing {

// One face of a font file as a PDF uses it: glyphs by character, their advances, which of
// them were shown and for what text, and at the end the subset of the font that holds them.
// Glyph ids stay those of the whole font, so pages written before the subset is made stay
// valid.
class PdfFont {
 public:
  // Opens face `index` of a TrueType or OpenType (CFF) font file or collection; returns null
  // when the file holds no such face.
  static std::unique_ptr<PdfFont> open(const std::string& file, unsigned index);
  ~PdfFont();
  PdfFont(const PdfFont&) = delete;
  PdfFont& operator=(const PdfFont&) = delete;

  hb_font_t* hbFont() const { return font_; }
  unsigned unitsPerEm() const { return unitsPerEm_; }
  double ascent() const { return ascent_; }    // font units, above the baseline
  double descent() const { return descent_; }  // font units, below it (positive)
  bool isCff() const { return cff_; }
  const std::string& postScriptName() const { return postScriptName_; }
  const std::string& file() const { return file_; }

  // Finds the glyph the font maps a character to; false when it has none.
  bool glyphOf(char32_t c, std::uint32_t& glyph) {
    if (c >= kCachedCharacters) return lookUpGlyph(c, glyph);
    std::uint32_t& known = nominal_[c];
    if (known == kUnknown) known = lookUpGlyph(c, glyph) ? glyph : kNoGlyph;
    glyph = known;
    return known != kNoGlyph;
  }

  // Returns a glyph's own advance in font units.
  std::int32_t advanceOf(std::uint32_t glyph) {
    if (glyph >= advances_.size()) return 0;
    std::int32_t& advance = advances_[glyph];
    if (advance < 0) advance = lookUpAdvance(glyph);
    return advance;
  }

  // Returns the code a shown glyph is written with in page text: for the glyph of a
  // printable ASCII character that character, one byte; for any other 0x8000 and up, two
  // bytes, in the order the glyphs were first shown; 0 for a glyph shown after the 32,768
  // two-byte codes ran out. Page text stays short and readable.
  std::uint16_t codeOf(std::uint32_t glyph) const {
    return glyph < codes_.size() ? codes_[glyph] : 0;
  }
  static bool isOneByte(std::uint16_t code) { return code < 0x80; }

  // Writes a code as page text holds it inside a PDF string: its one or two bytes, each
  // escaped where the string's syntax needs it, nothing for code 0. Returns how many bytes
  // it wrote, at most kMostCodeBytes.
  static constexpr std::size_t kMostCodeBytes = 4;
  static std::size_t writeCode(std::uint16_t code, char* to);

  // Records that a glyph was shown for the given text (empty when it stands for none).
  void use(std::uint32_t glyph, const char16_t* text, std::size_t length);
  void use(std::uint32_t glyph, char32_t c);
  // The glyphs shown, ascending, and what text each stands for.
  std::vector<std::uint32_t> usedGlyphs() const;
  const std::u16string* textOf(std::uint32_t glyph) const;

  // Returns the font program holding only the glyphs shown (ids kept), or empty on failure.
  std::string subsetProgram() const { return subsetProgram(usedGlyphs()); }
  // The same for the given glyphs, ascending. Safe on another thread while this one shows
  // glyphs, as it reads only the font file's tables; throws nothing.
  std::string subsetProgram(const std::vector<std::uint32_t>& glyphs) const;

  // The font's bounding box in font units: xMin, yMin, xMax, yMax.
  const std::int16_t* boundingBox() const { return bbox_; }
  bool isFixedPitch() const { return fixedPitch_; }

 private:
  PdfFont() = default;
  bool lookUpGlyph(char32_t c, std::uint32_t& glyph) const;
  std::int32_t lookUpAdvance(std::uint32_t glyph) const;

  // Lines are mostly of the first few thousand characters: their glyphs are kept at hand.
  static constexpr char32_t kCachedCharacters = 0x3000;
  static constexpr std::uint32_t kUnknown = 0xFFFFFFFE;
  static constexpr std::uint32_t kNoGlyph = 0xFFFFFFFF;

  std::string file_;
  hb_blob_t* blob_ = nullptr;
  hb_face_t* face_ = nullptr;
  hb_font_t* font_ = nullptr;
  unsigned unitsPerEm_ = 1000;
  double ascent_ = 0;
  double descent_ = 0;
  std::int16_t bbox_[4] = {};
  bool cff_ = false;
  bool fixedPitch_ = false;
  std::string postScriptName_;

  std::vector<std::uint16_t> codes_;  // by glyph; 0 until shown
  std::uint32_t nextCode_ = 0x8000;
  std::vector<std::uint32_t> nominal_;  // by character below kCachedCharacters
  std::vector<std::int32_t> advances_;  // by glyph; -1 until asked
  std::vector<bool> used_;              // by glyph
  std::size_t usedCount_ = 0;
  std::unordered_map<std::uint32_t, std::u16string> text_;
};

}  // namespace printing
