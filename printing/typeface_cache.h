#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>

namespace printing {

// A font face as fontconfig names it: a file, and the face's index in it.
struct FontFace {
  std::string file;
  unsigned index = 0;
  bool operator==(const FontFace&) const = default;
};

// Fontconfig's choice of font for each typeface asked for, kept from run to run in a file
// of the user's cache folder ($XDG_CACHE_HOME/foliora, by default ~/.cache/foliora), one for
// each program, "typefaces-" and its name. Reading its configuration takes fontconfig longer
// than a short book takes to lay out and write; with the choices kept, a run whose text its
// typefaces cover does without it.
//
// The choices hold only while everything they were made from stays as it was: they are kept
// with a stamp of it (see fontconfig_stamp.h), the state of each file and folder among it,
// and of each chosen font file. A change to any of them, such as a font installed or removed
// or a setting changed, drops every choice, and the next run asks fontconfig again. A run in
// which any of them changed keeps nothing, as fontconfig may have read them before. The file
// is read only when it and its folder are the user's own and no one else may write them.
class TypefaceCache {
 public:
  // The program's file in the user's cache folder; none when no home folder is known.
  TypefaceCache();

  // Whether there are kept choices and they still hold. The file is read at the first call.
  bool holds();

  // The kept choice for a family, bold or not, while the choices hold.
  std::optional<FontFace> find(const std::string& family, bool bold);

  // Keeps fontconfig's choice for a family beside those that still hold, stamped as its
  // configuration stands now. Call it with fontconfig's configuration loaded. Nothing is kept
  // when that configuration changed during the run, or when the file cannot be written: the
  // cache only saves time, and a run never fails for it.
  void remember(const std::string& family, bool bold, const FontFace& face);

 private:
  void read();
  void write(const std::string& text);

  std::string folder_;
  std::string name_;
  bool read_ = false;
  bool holds_ = false;
  std::map<std::pair<std::string, bool>, FontFace> faces_;
};

}  // namespace printing
