#pragma once

#include <QFont>
#include <QString>

namespace toolkit {

// Returns a font by name and point size; a fixed-pitch name falls back on a metric-compatible
// fixed-pitch face where the machine lacks it.
QFont namedFont(const QString& name, double pointSize, bool bold = false);

}  // namespace toolkit
