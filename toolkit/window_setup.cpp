#include "toolkit/window_setup.h"

#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMainWindow>
#include <QPainter>
#include <QPixmap>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include "toolkit/program_icon.h"
#include "toolkit/screen_fit.h"
#include "toolkit/twips.h"
#include "toolkit/window_accessible.h"

namespace toolkit {

QWidget* setUpFixedWindow(QWidget* window, const QString& caption, int insideWidthTwips,
                          int insideHeightTwips) {
  // Before the title is set: a screen reader's view of the window is made when it first
  // changes and kept.
  if (!qobject_cast<QMainWindow*>(window)) readAsWindow(window);
  window->setWindowTitle(caption);
  window->setWindowIcon(programIcon());
  window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint);
  const double dpi = logicalDpi(window);
  const QSize inside(twipsToPixels(insideWidthTwips, dpi), twipsToPixels(insideHeightTwips, dpi));

  auto* surface = new QWidget;
  surface->setObjectName(QStringLiteral("inside"));
  surface->setFixedSize(inside);
  // Without a frame or focus of its own, the scroll area is invisible while it shows the whole
  // surface; it scrolls a focused control into view by itself.
  auto* scroller = new QScrollArea(window);
  scroller->setObjectName(QStringLiteral("insideScroller"));
  scroller->setFrameShape(QFrame::NoFrame);
  scroller->setFocusPolicy(Qt::NoFocus);
  scroller->setWidget(surface);
  if (auto* mainWindow = qobject_cast<QMainWindow*>(window)) {
    mainWindow->setCentralWidget(scroller);
  } else {
    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scroller);
  }
  window->setFixedSize(inside);
  keepOnScreen(window);
  return surface;
}

void showModeless(QWidget* window) {
  // A minimised window would stay an icon: show() alone does not restore it.
  if (window->isMinimized()) window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
  window->show();
  window->raise();
  window->activateWindow();
}

void keepTextInView(QLineEdit* field, double minimumPoints) {
  const QFont designFont = field->font();
  const auto fit = [field, designFont, minimumPoints](const QString& text) {
    // The frame and the field's own margins take a few pixels on each side.
    const int room = field->contentsRect().width() - 6;
    QFont font = designFont;
    while (QFontMetrics(font).horizontalAdvance(text) > room &&
           font.pointSizeF() - 0.5 >= minimumPoints) {
      font.setPointSizeF(font.pointSizeF() - 0.5);
    }
    field->setFont(font);
  };
  QObject::connect(field, &QLineEdit::textChanged, field, fit);
  fit(field->text());
}

QIcon programIcon() {
  QPixmap pixmap(kProgramIconSide, kProgramIconSide);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  drawProgramIcon(painter);
  painter.end();
  return QIcon(pixmap);
}

}  // namespace toolkit
