#pragma once

#include <QLabel>

namespace toolkit {

// A line that says how the last step went. A screen reader reads it as a status bar named
// by its text; the label tells it of each new text, so that what the line says is heard
// without the focus moving to it.
class StatusLine : public QLabel {
  Q_OBJECT

 public:
  explicit StatusLine(QWidget* parent = nullptr);
};

}  // namespace toolkit
