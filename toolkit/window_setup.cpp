#include "toolkit/window_setup.h"

#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "toolkit/program_icon.h"
#include "toolkit/screen_fit.h"
#include "toolkit/twips.h"

namespace toolkit {

void setUpFixedWindow(QWidget* window, const QString& caption, int insideWidthTwips,
                      int insideHeightTwips) {
  window->setWindowTitle(caption);
  window->setWindowIcon(programIcon());
  window->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                         Qt::MSWindowsFixedSizeDialogHint);
  const double dpi = logicalDpi(window);
  window->setFixedSize(twipsToPixels(insideWidthTwips, dpi), twipsToPixels(insideHeightTwips, dpi));
  keepOnScreen(window);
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
