#pragma once

class QWidget;

namespace toolkit {

// Makes screen readers read a top-level window built on a plain widget as a window named by
// its title, as they read a main window or a dialog; the toolkit reads a plain widget as a
// nameless part of something else.
void readAsWindow(QWidget* window);

}  // namespace toolkit
