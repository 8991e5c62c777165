#include "printing/pdf_font.h"

#include <hb-ot.h>
#include <hb-subset.h>
#include <sys/stat.h>

#include <new>

namespace printing {
namespace {

std::int16_t bigEndian16(const char* data) {
  return static_cast<std::int16_t>((static_cast<unsigned char>(data[0]) << 8) |
                                   static_cast<unsigned char>(data[1]));
}

// Returns a copy of one table of the face, empty when it has none.
std::string tableOf(hb_face_t* face, const char* tag) {
  hb_blob_t* blob = hb_face_reference_table(face, hb_tag_from_string(tag, 4));
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  std::string copy(data ? data : "", data ? length : 0);
  hb_blob_destroy(blob);
  return copy;
}

// A PDF name may hold only printable characters other than delimiters.
std::string pdfNameOf(const std::string& name) {
  std::string safe;
  for (const char c : name) {
    if (c > ' ' && c < 127 && std::string_view("()<>[]{}/%#").find(c) == std::string_view::npos) {
      safe += c;
    }
  }
  return safe.empty() ? std::string("Font") : safe;
}

}  // namespace

std::unique_ptr<PdfFont> PdfFont::open(const std::string& file, unsigned index) {
  // A FIFO or device would hold the run, read without end or never answer.
  struct stat found {};
  if (::stat(file.c_str(), &found) != 0 || !S_ISREG(found.st_mode)) return nullptr;
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(file.c_str());
  if (!blob) return nullptr;
  std::unique_ptr<PdfFont> font(new PdfFont);
  font->file_ = file;
  font->blob_ = blob;
  font->face_ = hb_face_create(blob, index);
  if (hb_face_get_glyph_count(font->face_) == 0) return nullptr;
  font->font_ = hb_font_create(font->face_);
  font->unitsPerEm_ = hb_face_get_upem(font->face_);
  // Unscaled: positions come back in font units.
  hb_font_set_scale(font->font_, int(font->unitsPerEm_), int(font->unitsPerEm_));

  const std::string hhea = tableOf(font->face_, "hhea");
  if (hhea.size() >= 8) {
    font->ascent_ = bigEndian16(hhea.data() + 4);
    font->descent_ = -bigEndian16(hhea.data() + 6);
  }
  const std::string head = tableOf(font->face_, "head");
  if (head.size() >= 44) {
    for (int i = 0; i < 4; ++i) font->bbox_[i] = bigEndian16(head.data() + 36 + 2 * i);
  }
  const std::string post = tableOf(font->face_, "post");
  font->fixedPitch_ = post.size() >= 16 && (post[12] | post[13] | post[14] | post[15]) != 0;
  font->cff_ = !tableOf(font->face_, "CFF ").empty();

  char name[128];
  unsigned size = sizeof name;
  if (hb_ot_name_get_utf8(font->face_, HB_OT_NAME_ID_POSTSCRIPT_NAME, HB_LANGUAGE_INVALID, &size,
                          name) > 0) {
    font->postScriptName_ = pdfNameOf(name);
  } else {
    font->postScriptName_ = "Font";
  }
  const unsigned glyphs = hb_face_get_glyph_count(font->face_);
  font->nominal_.assign(kCachedCharacters, kUnknown);
  font->advances_.assign(glyphs, -1);
  font->codes_.assign(glyphs, 0);
  for (char32_t c = 0x20; c < 0x7F; ++c) {
    std::uint32_t glyph = 0;
    if (font->glyphOf(c, glyph) && glyph != 0 && font->codes_[glyph] == 0) {
      font->codes_[glyph] = static_cast<std::uint16_t>(c);
    }
  }
  font->used_.assign(glyphs, false);
  return font;
}

PdfFont::~PdfFont() {
  hb_font_destroy(font_);
  hb_face_destroy(face_);
  hb_blob_destroy(blob_);
}

bool PdfFont::lookUpGlyph(char32_t c, std::uint32_t& glyph) const {
  hb_codepoint_t found = 0;
  if (!hb_font_get_nominal_glyph(font_, c, &found)) return false;
  glyph = found;
  return true;
}

std::int32_t PdfFont::lookUpAdvance(std::uint32_t glyph) const {
  return hb_font_get_glyph_h_advance(font_, glyph);
}

void PdfFont::use(std::uint32_t glyph, const char16_t* text, std::size_t length) {
  if (glyph >= used_.size() || used_[glyph]) return;
  used_[glyph] = true;
  ++usedCount_;
  if (codes_[glyph] == 0 && nextCode_ <= 0xFFFF) codes_[glyph] = std::uint16_t(nextCode_++);
  // A base with a stack of marks is one glyph's text; readers take a glyph's text only up
  // to a short length, so a longer one keeps its start, never half a surrogate pair.
  constexpr std::size_t kMostTextUnits = 32;
  if (length > kMostTextUnits) {
    length = kMostTextUnits;
    if (text[length - 1] >= 0xD800 && text[length - 1] < 0xDC00) --length;
  }
  if (length > 0) text_.emplace(glyph, std::u16string(text, length));
}

void PdfFont::use(std::uint32_t glyph, char32_t c) {
  if (glyph >= used_.size() || used_[glyph]) return;
  char16_t units[2];
  std::size_t length = 1;
  if (c >= 0x10000) {
    units[0] = char16_t(0xD800 + ((c - 0x10000) >> 10));
    units[1] = char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
    length = 2;
  } else {
    units[0] = char16_t(c);
  }
  use(glyph, units, length);
}

std::size_t PdfFont::writeCode(std::uint16_t code, char* to) {
  if (code == 0) return 0;
  char* const start = to;
  const auto writeByte = [&to](unsigned char byte) {
    if (byte == '(' || byte == ')' || byte == '\\') {
      *to++ = '\\';
    } else if (byte == '\r') {
      // A bare carriage return would read as a line end.
      *to++ = '\\';
      byte = 'r';
    }
    *to++ = char(byte);
  };
  if (!isOneByte(code)) writeByte((code >> 8) & 0xFF);
  writeByte(code & 0xFF);
  return std::size_t(to - start);
}

std::vector<std::uint32_t> PdfFont::usedGlyphs() const {
  std::vector<std::uint32_t> glyphs;
  glyphs.reserve(usedCount_);
  for (std::uint32_t g = 0; g < used_.size(); ++g) {
    if (used_[g]) glyphs.push_back(g);
  }
  return glyphs;
}

const std::u16string* PdfFont::textOf(std::uint32_t glyph) const {
  const auto found = text_.find(glyph);
  return found == text_.end() ? nullptr : &found->second;
}

std::string PdfFont::subsetProgram(const std::vector<std::uint32_t>& shown) const {
  hb_subset_input_t* input = hb_subset_input_create_or_fail();
  if (!input) return {};
  hb_set_t* glyphs = hb_subset_input_glyph_set(input);
  hb_set_add(glyphs, 0);  // .notdef, which a character no font has is shown with
  for (const std::uint32_t g : shown) hb_set_add(glyphs, g);
  // Keep no character map beyond the shown glyphs', and keep glyph ids as they are.
  hb_set_clear(hb_subset_input_unicode_set(input));
  hb_subset_input_set_flags(input, HB_SUBSET_FLAGS_RETAIN_GIDS);
  hb_face_t* subset = hb_subset_or_fail(face_, input);
  hb_subset_input_destroy(input);
  if (!subset) return {};
  hb_blob_t* blob = hb_face_reference_blob(subset);
  unsigned length = 0;
  const char* data = hb_blob_get_data(blob, &length);
  std::string program;
  try {
    program.assign(data ? data : "", data ? length : 0);
  } catch (const std::bad_alloc&) {
    // Empty, as for any failure.
  }
  hb_blob_destroy(blob);
  hb_face_destroy(subset);
  return program;
}

}  // namespace printing
