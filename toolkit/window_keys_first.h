#pragma once

class QWidget;

namespace toolkit {

// Lets the window's own keys (its actions' and shortcuts' keys) work whichever of its
// controls has the focus. A text field otherwise claims some of them for itself: Ctrl+E is
// End of line there, and the window's Ctrl+E would never fire while the field has the focus.
// Covers the text fields the window holds when it is called, spin boxes' fields included.
void keepWindowKeysFirst(QWidget* window);

}  // namespace toolkit
