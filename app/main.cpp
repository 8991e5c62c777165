#include <QApplication>
#include <csignal>
#include <cstdio>

#include "app/display_check.h"
#include "app/foliora_setup.h"
#include "toolkit/clock.h"
#include "toolkit/dialogs.h"
#include "toolkit/window_setup.h"

int main(int argc, char* argv[]) {
  // Past a file-size limit a save would end the program without a word; ignored, the
  // signal leaves the write to fail with its reason, which the program then shows.
  std::signal(SIGXFSZ, SIG_IGN);
  if (!displayAvailable()) {
    std::fputs(noDisplayMessage(), stderr);
    return 1;
  }
  QApplication application(argc, argv);
  application.setWindowIcon(toolkit::programIcon());
  toolkit::QtDialogs dialogs;
  FolioraSetup window(dialogs, toolkit::systemClock());
  window.show();
  return application.exec();
}
