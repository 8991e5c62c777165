#pragma once

#include <QPixmap>

#include "booklet/duplex.h"

// A small drawing beside the steps between the two passes: the stack of printed fronts as it
// comes out, how to turn it, and how it goes back in. A face-down stack is turned over, top
// edge to bottom edge; a face-up one is turned round, its printed side still up.
namespace stack_turn_picture {

// Draws it for a printer that stacks its sheets this way, scaled to a line of text `unit`
// pixels high, for a screen of the given device pixel ratio.
QPixmap draw(booklet::Stacking stacking, double pixelRatio, int unit);

}  // namespace stack_turn_picture
