#include "printing/page_area.h"

#include <cctype>
#include <string_view>

#include "printing/cups_library.h"

namespace printing {
namespace {

// Like a printer's, a PDF file's printable area stops a quarter inch short of each edge.
constexpr double kFileMargin = 18;
constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;

const CupsLibrary& cups() { return cupsLibrary(); }

// The papers named most often, as the print system's library gives them, so that a PDF
// file is made on one of them without loading the library. Each name is as the printers'
// own name is written, which a name in any letter case is turned into.
struct KnownPaper {
  std::string_view name;
  std::string_view standard;
  int width;  // in hundredths of a millimetre
  int length;
};
constexpr KnownPaper kKnownPapers[] = {
    {"A4", "iso_a4_210x297mm", 21000, 29700},       {"Letter", "na_letter_8.5x11in", 21590, 27940},
    {"A5", "iso_a5_148x210mm", 14800, 21000},       {"A3", "iso_a3_297x420mm", 29700, 42000},
    {"B5", "iso_b5_176x250mm", 17600, 25000},       {"Legal", "na_legal_8.5x14in", 21590, 35560},
};

PageArea fileAreaOf(double width, double length) {
  return landscapeOf(width * kPointsPerHundredthMm, length * kPointsPerHundredthMm, kFileMargin,
                     kFileMargin, kFileMargin, kFileMargin);
}

}  // namespace

PageArea landscapeOf(double paperWidth, double paperLength, double left, double bottom,
                     double right, double top) {
  return {paperLength, paperWidth, bottom, left, top, right};
}

std::string standardPaperName(const std::string& name) {
  // The printers' own names ("A4", "Letter") in any letter case, or the standard's
  // ("iso_a4_210x297mm").
  std::string capitalised = name;
  for (std::size_t i = 0; i < capitalised.size(); ++i) {
    capitalised[i] = char(i == 0 ? std::toupper(capitalised[i]) : std::tolower(capitalised[i]));
  }
  for (const KnownPaper& paper : kKnownPapers) {
    if (capitalised == paper.name) return std::string(paper.standard);
  }
  if (!cups().failure.empty()) return {};
  // B5 is the ISO size, like A3 to A5 beside it; the printers' own "B5" is the Japanese one.
  const pwg_media_t* media =
      capitalised == "B5" ? cups().pwgMediaForPWG("iso_b5_176x250mm") : cups().pwgMediaForPPD(name.c_str());
  if (!media) media = cups().pwgMediaForPPD(capitalised.c_str());
  if (!media) media = cups().pwgMediaForPWG(name.c_str());
  return media ? std::string(media->pwg) : std::string();
}

std::optional<PageArea> paperNamed(const std::string& name) {
  const std::string standard = standardPaperName(name);
  if (standard.empty()) return std::nullopt;
  for (const KnownPaper& paper : kKnownPapers) {
    if (standard == paper.standard) return fileAreaOf(paper.width, paper.length);
  }
  const pwg_media_t* media = cups().pwgMediaForPWG(standard.c_str());
  if (!media) return std::nullopt;
  return fileAreaOf(media->width, media->length);
}

}  // namespace printing
