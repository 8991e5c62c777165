#include "printing/page_area.h"

#include <cups/cups.h>

#include <cctype>

namespace printing {
namespace {

// Like a printer's, a PDF file's printable area stops a quarter inch short of each edge.
constexpr double kFileMargin = 18;
constexpr double kPointsPerHundredthMm = 72.0 / 2540.0;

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
  // B5 is the ISO size, like A3 to A5 beside it; the printers' own "B5" is the Japanese one.
  const pwg_media_t* media =
      capitalised == "B5" ? pwgMediaForPWG("iso_b5_176x250mm") : pwgMediaForPPD(name.c_str());
  if (!media) media = pwgMediaForPPD(capitalised.c_str());
  if (!media) media = pwgMediaForPWG(name.c_str());
  return media ? std::string(media->pwg) : std::string();
}

std::optional<PageArea> paperNamed(const std::string& name) {
  const std::string standard = standardPaperName(name);
  const pwg_media_t* media = standard.empty() ? nullptr : pwgMediaForPWG(standard.c_str());
  if (!media) return std::nullopt;
  return landscapeOf(media->width * kPointsPerHundredthMm, media->length * kPointsPerHundredthMm,
                     kFileMargin, kFileMargin, kFileMargin, kFileMargin);
}

}  // namespace printing
