#include "about/about_box.h"

#include <QCoreApplication>

#include "about/about_text.h"
#include "booklet/file_bytes.h"
#include "textfile/entry_text.h"
#include "textfile/program_files.h"
#include "toolkit/dialogs.h"

namespace about {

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
  dialogs.showMessage(parent, textfile::decodeText(text.prompt), textfile::decodeText(text.caption),
                      toolkit::kOkOnly);
}

}  // namespace about
