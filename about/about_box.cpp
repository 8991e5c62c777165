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

QString separator() { return QStringLiteral("\n\r"); }
// Room the box needs beside its text: the title bar, the margins, the icon and the button.
constexpr int kBoxFrameWidth = 240;
constexpr int kBoxFrameHeight = 160;
// No line shows more characters than this, however wide the screen: cutting a line of a
// megabyte to this many first keeps the measuring quick.
constexpr qsizetype kMostLineCharacters = 1000;

// The room a message box's text has on the screen of parent.
QSize textArea(const QWidget* parent) {
  const QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
  const QSize available = screen ? screen->availableGeometry().size() : QSize(800, 600);
  return {available.width() - kBoxFrameWidth, available.height() - kBoxFrameHeight};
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
  const QSize area = textArea(parent);
  // The caption is drawn bold beside the window's buttons: half the width leaves room.
  const QString caption =
      fittedToArea(textfile::decodeText(text.caption), QSize(area.width() / 2, area.height()));
  dialogs.showMessage(parent, fittedToArea(textfile::decodeText(text.prompt), area),
                      caption.chopped(std::min<qsizetype>(caption.size(), separator().size())),
                      toolkit::kOkOnly);
}

}  // namespace about
