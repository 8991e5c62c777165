// Renders the program's icon for the desktop's icon theme, from the same drawing the windows
// carry: a PNG for each size asked for and one scalable SVG, in the hicolor theme's layout.
// Usage: render_icons OUTPUT_FOLDER NAME SIZE...
// writes OUTPUT_FOLDER/hicolor/SIZExSIZE/apps/NAME.png and .../scalable/apps/NAME.svg.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QSvgGenerator>
#include <cstdio>

#include "toolkit/program_icon.h"

namespace {

// mkpath's result is not checked; a folder that could not be made shows up when the file is saved.
QString appsFolder(const QString& output, const QString& sizeName) {
  const QString folder = output + QStringLiteral("/hicolor/") + sizeName + QStringLiteral("/apps");
  QDir().mkpath(folder);
  return folder;
}

// The icon is drawn in its own square of kProgramIconSide units; painter.scale stretches that
// square to side pixels, so a side twice kProgramIconSide gives scale 2.
bool renderPng(const QString& output, const QString& name, int side) {
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  const double scale = double(side) / toolkit::kProgramIconSide;
  painter.scale(scale, scale);
  toolkit::drawProgramIcon(painter);
  painter.end();
  // Both %1 take the same number, so 48 becomes the folder name 48x48.
  const QString sizeName = QStringLiteral("%1x%1").arg(side);
  return image.save(appsFolder(output, sizeName) + QLatin1Char('/') + name +
                    QStringLiteral(".png"));
}

bool renderSvg(const QString& output, const QString& name) {
  const QString path = appsFolder(output, QStringLiteral("scalable")) + QLatin1Char('/') + name +
                       QStringLiteral(".svg");
  QSvgGenerator svg;
  svg.setFileName(path);
  // The size and the view box are both the drawing's own square, so the SVG scales without
  // distortion.
  svg.setSize(QSize(toolkit::kProgramIconSide, toolkit::kProgramIconSide));
  svg.setViewBox(QRect(0, 0, toolkit::kProgramIconSide, toolkit::kProgramIconSide));
  svg.setTitle(name);
  QPainter painter;
  // begin fails when the generator cannot open the file, and nothing is drawn then.
  if (!painter.begin(&svg)) return false;
  toolkit::drawProgramIcon(painter);
  return painter.end();
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 4) {
    std::fputs("usage: render_icons OUTPUT_FOLDER NAME SIZE...\n", stderr);
    return 2;
  }
  // The offscreen platform must be set before QGuiApplication is built, so the tool runs without a
  // display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication application(argc, argv);
  const QString output = QString::fromLocal8Bit(argv[1]);
  const QString name = QString::fromLocal8Bit(argv[2]);
  // The first size that fails stops the run; PNGs already written are left in place.
  for (int i = 3; i < argc; ++i) {
    bool isNumber = false;
    // toInt rejects text such as 48px, which then leaves isNumber false.
    const int side = QString::fromLocal8Bit(argv[i]).toInt(&isNumber);
    if (!isNumber || side < 1 || !renderPng(output, name, side)) {
      std::fprintf(stderr, "render_icons: cannot render the %s pixel icon into %s\n", argv[i],
                   argv[1]);
      return 1;
    }
  }
  // The SVG is written only after every PNG has succeeded.
  if (!renderSvg(output, name)) {
    std::fprintf(stderr, "render_icons: cannot write the scalable icon into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
