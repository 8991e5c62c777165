#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTimer>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "app/display_check.h"
#include "app/foliora_setup.h"
#include "app/start_options.h"
#include "toolkit/clock.h"
#include "toolkit/dialogs.h"
#include "toolkit/toolkit_translations.h"
#include "toolkit/window_setup.h"

namespace {

// Says what --help and --version ask for; returns the exit status when the options end the
// run before any window, or -1 when the window is to open.
int answerWithoutWindow(const StartOptions& options) {
  switch (options.action) {
    case StartOptions::Action::ShowHelp:
      std::fputs(startUsageText().c_str(), stdout);
      return 0;
    case StartOptions::Action::ShowVersion:
      std::puts(startVersionText().c_str());
      return 0;
    case StartOptions::Action::Refuse:
      std::fprintf(stderr, "foliora: %s (see foliora --help)\n", options.error.c_str());
      return 2;
    case StartOptions::Action::OpenWindow:
      break;
  }
  return -1;
}

}  // namespace

int main(int argc, char* argv[]) {
  // Past a file-size limit a save would end the program without a word; ignored, the
  // signal leaves the write to fail with its reason, which the program then shows.
  std::signal(SIGXFSZ, SIG_IGN);
  // --help and --version need no display. The toolkit's own options (-platform, say) are
  // known only to it, so anything else is judged once it has taken them out.
  const StartOptions early = parseStartOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (early.action == StartOptions::Action::ShowHelp ||
      early.action == StartOptions::Action::ShowVersion) {
    return answerWithoutWindow(early);
  }
  if (!displayAvailable()) {
    std::fputs(noDisplayMessage(), stderr);
    return 1;
  }
  QApplication application(argc, argv);
  QApplication::setOrganizationName(QStringLiteral("foliora"));
  QApplication::setApplicationName(QStringLiteral("foliora"));
  // The desktop entry's name, which Wayland compositors match the window against.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.foliora.Foliora"));
  application.setWindowIcon(toolkit::programIcon());
  const auto translations = toolkit::installToolkitTranslations();

  std::vector<std::string> args;
  for (const QString& arg : QApplication::arguments().mid(1)) args.push_back(arg.toStdString());
  const StartOptions options = parseStartOptions(args);
  if (const int status = answerWithoutWindow(options); status >= 0) return status;

  toolkit::QtDialogs dialogs;
  FolioraSetup window(dialogs, toolkit::systemClock());
  window.show();
  if (!options.book.empty()) {
    // Loaded once the window is up, so that a message about the book stands over it.
    const QString book = QFileInfo(QString::fromStdString(options.book)).absoluteFilePath();
    QTimer::singleShot(0, &window, [&window, book] { window.openBook(book); });
  }
  return application.exec();
}
