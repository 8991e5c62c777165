#include "about/about_box.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <QSize>
#include <QStringList>
#include <QWidget>
#include <algorithm>

#include "about/about_text.h"
#include "booklet/file_bytes.h"
#include "textfile/entry_text.h"
#include "textfile/program_files.h"
#include "toolkit/dialogs.h"

namespace about {
namespace {

QString separator() { return QString::fromLatin1(kSeparator); }
// Room the box needs beside its text: the title bar, the margins, the icon and the button.
constexpr int kBoxFrameWidth = 240;
constexpr int kBoxFrameHeight = 160;
// A message box wraps text wider than half its screen, or than kMostBoxWidth, less its icon
// and margins, onto more lines; a line cut to that width stays one line, so the lines
// counted for the height are the lines shown.
constexpr int kMostBoxWidth = 500;
constexpr int kBoxIconAndMargins = 120;
// No line shows more characters than this, however wide the screen: cutting a line of a
// megabyte to this many first keeps the measuring quick.
constexpr qsizetype kMostLineCharacters = 1000;

QSize availableSize(const QWidget* parent) {
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry().size() : QSize(800, 600);
}

}  // namespace

QString fittedToArea(const QString& text, const QSize& textArea) {
  const QFontMetrics metrics(QApplication::font("QMessageBox"));
  const int width = std::max(metrics.horizontalAdvance(QChar(0x2026)) * 4, textArea.width());
  const qsizetype mostLines = std::max(2, textArea.height() / std::max(1, metrics.lineSpacing()));
  QStringList lines = text.split(separator());
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  QString fitted;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    if (i + 1 == mostLines && lines.size() > mostLines) {
      fitted += QChar(0x2026) + separator();
      break;
    }
    QString line = lines[i];
    if (line.size() > kMostLineCharacters) line = line.left(kMostLineCharacters) + QChar(0x2026);
    fitted += metrics.elidedText(line, Qt::ElideRight, width) + separator();
  }
  return fitted;
}

void showAboutBox(QWidget* parent, toolkit::Dialogs& dialogs, const QString& startDirectory) {
  const QString path =
      textfile::programFilePath(startDirectory, QString::fromLatin1(kProjectFileName));
  std::string bytes;
  if (const auto reason = booklet::readFileBytes(path.toStdString(), bytes)) {
    dialogs.showMessage(
        parent,
        QCoreApplication::translate("About",
                                    "No version information was found: \"%1\" could "
                                    "not be read (%2).")
            .arg(path, QString::fromStdString(*reason)),
        {}, toolkit::kOkOnly);
    return;
  }
  std::vector<std::string> lines;
  booklet::LineReader reader(bytes);
  while (reader.hasMore()) lines.emplace_back(reader.next());
  const AboutText text = aboutTextFrom(lines);
  const QSize available = availableSize(parent);
  const QSize area(std::min(available.width() / 2, kMostBoxWidth) - kBoxIconAndMargins,
                   available.height() - kBoxFrameHeight);
  // The caption is drawn bold beside the window's buttons: half the width leaves room.
  const QString caption =
      fittedToArea(textfile::decodeText(text.caption),
                   QSize((available.width() - kBoxFrameWidth) / 2, available.height()));
  dialogs.showMessage(parent, fittedToArea(textfile::decodeText(text.prompt), area),
                      caption.chopped(std::min<qsizetype>(caption.size(), separator().size())),
                      toolkit::kOkOnly);
}

}  // namespace about
