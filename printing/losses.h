#pragma once

#include <QStringList>

namespace printing {

class Printer;

// Says what a finished document could not show as typed: lines cut at their column's edge
// and characters no installed font has. One sentence each, without a full stop; none when
// nothing was lost.
QStringList lossesOf(const Printer& printer);

// The Debian package whose font prints the Chinese, Japanese and Korean characters Foliora
// recommends.
inline constexpr char kCjkFontPackage[] = "fonts-wqy-microhei";

// Says what would print the characters no installed font had, to follow the count of them:
// "; the package … prints the Chinese, Japanese and Korean ones", or nothing.
QString missingFontAdvice(const Printer& printer);

}  // namespace printing
