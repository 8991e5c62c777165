#pragma once

class QPainter;

namespace toolkit {

// The side of the square the program's icon is drawn in, in painter units.
inline constexpr int kProgramIconSide = 32;

// Draws the program's icon, a folded sheet, into the square from (0, 0) to
// (kProgramIconSide, kProgramIconSide). The windows and the icons installed for the desktop
// are all drawn by this one routine: scale the painter for another size.
void drawProgramIcon(QPainter& painter);

}  // namespace toolkit
