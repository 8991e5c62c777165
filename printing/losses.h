#pragma once

#include <QStringList>

namespace printing {

class Printer;

// Says what a finished document could not show as typed: lines cut at their column's edge
// and characters no installed font has. One sentence each, without a full stop; none when
// nothing was lost.
QStringList lossesOf(const Printer& printer);

}  // namespace printing
