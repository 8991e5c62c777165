#include "toolkit/screen_fit.h"

#include <QEvent>
#include <QMargins>
#include <QObject>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace toolkit {
namespace {

// The frame as the window system has it now. The widget's own frame geometry is brought up
// to date only when the window moves or is resized, which framing does not always bring.
QMargins frameMargins(const QWidget* window) {
  if (const QWindow* handle = window->windowHandle()) return handle->frameMargins();
  const QRect frame = window->frameGeometry();
  const QRect inside = window->geometry();
  return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
          frame.bottom() - inside.bottom()};
}

QRect frameGeometry(const QWidget* window) {
  return window->geometry().marginsAdded(frameMargins(window));
}

// Moves its window onto the screen when it is shown, and when the frame the window manager
// draws around it becomes known (or changes); a move by the user leaves the frame as it was.
// Some window managers make the frame known without any event to the window, so for a short
// while after showing the frame is looked at again every few tenths of a second.
class ScreenKeeper : public QObject {
 public:
  explicit ScreenKeeper(QWidget* window) : QObject(window), window_(window) {
    recheck_.setInterval(kRecheckMilliseconds);
    connect(&recheck_, &QTimer::timeout, this, [this] {
      if (++rechecks_ >= kRechecks) recheck_.stop();
      fitIfFrameChanged();
    });
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == window_) {
      const QEvent::Type type = event->type();
      if (type == QEvent::Show) {
        fit();
        rechecks_ = 0;
        recheck_.start();
      } else if (type == QEvent::Hide) {
        recheck_.stop();
      } else if (type == QEvent::Move || type == QEvent::Resize) {
        fitIfFrameChanged();
      }
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  static constexpr int kRecheckMilliseconds = 200;
  static constexpr int kRechecks = 25;

  // Room for a frame not drawn yet. Without it a window would take the whole area, and some
  // window managers leave a fixed window of the screen's size without a frame or caption.
  QMargins expectedFrame() const {
    const int border = window_->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth);
    const int caption = window_->style()->pixelMetric(QStyle::PM_TitleBarHeight);
    return {border, caption + border, border, border};
  }

  void fitIfFrameChanged() {
    if (window_->isVisible() && frameMargins(window_) != fittedWith_) fit();
  }

  void fit() {
    fittedWith_ = frameMargins(window_);
    const QScreen* screen = window_->screen();
    if (!screen) return;
    if (!design_.isValid()) design_ = window_->size();
    const QSize size =
        fittedSize(design_, fittedWith_.isNull() ? expectedFrame() : fittedWith_,
                   screen->availableGeometry());
    if (size != window_->size()) window_->setFixedSize(size);
    const QRect frame = frameGeometry(window_);
    const QPoint topLeft = fittedTopLeft(frame, screen->availableGeometry());
    if (topLeft == frame.topLeft()) return;
    // Placed by its inside, since the widget would place the frame by the frame it last
    // heard of, which may be none yet.
    window_->setGeometry(QRect(window_->geometry().topLeft() + (topLeft - frame.topLeft()),
                               window_->size()));
  }

  QWidget* window_;
  QMargins fittedWith_;
  QSize design_;
  QTimer recheck_;
  int rechecks_ = 0;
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

QSize fittedSize(const QSize& design, const QMargins& frame, const QRect& available) {
  return design.boundedTo(available.size().shrunkBy(frame));
}

void keepOnScreen(QWidget* window) { window->installEventFilter(new ScreenKeeper(window)); }

}  // namespace toolkit
