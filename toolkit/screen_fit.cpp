#include "toolkit/screen_fit.h"

#include <QEvent>
#include <QMargins>
#include <QObject>
#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace toolkit {
namespace {

QMargins frameMargins(const QWidget* window) {
  const QRect frame = window->frameGeometry();
  const QRect inside = window->geometry();
  return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
          frame.bottom() - inside.bottom()};
}

// Moves its window onto the screen when it is shown, and when the frame the window manager
// draws around it becomes known (or changes); a move by the user leaves the frame as it was.
class ScreenKeeper : public QObject {
 public:
  explicit ScreenKeeper(QWidget* window) : QObject(window), window_(window) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_) {
      const QEvent::Type type = event->type();
      if (type == QEvent::Show) {
        fit();
      } else if ((type == QEvent::Move || type == QEvent::Resize) && window_->isVisible() &&
                 frameMargins(window_) != fittedWith_) {
        fit();
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  void fit() {
    fittedWith_ = frameMargins(window_);
    const QScreen* screen = window_->screen();
    if (!screen) return;
    const QPoint topLeft = fittedTopLeft(window_->frameGeometry(), screen->availableGeometry());
    if (topLeft != window_->frameGeometry().topLeft()) window_->move(topLeft);
  }

  QWidget* window_;
  QMargins fittedWith_;
};

}  // namespace

QPoint fittedTopLeft(const QRect& frame, const QRect& available) {
  const int left =
      std::max(available.left(),
               std::min(frame.left(), available.left() + available.width() - frame.width()));
  const int top =
      std::max(available.top(),
               std::min(frame.top(), available.top() + available.height() - frame.height()));
  return {left, top};
}

void keepOnScreen(QWidget* window) { window->installEventFilter(new ScreenKeeper(window)); }

}  // namespace toolkit
