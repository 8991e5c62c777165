#include <QApplication>
#include <cstdio>

#include "app/display_check.h"
#include "app/foliora_setup.h"
#include "toolkit/clock.h"
#include "toolkit/dialogs.h"
#include "toolkit/window_setup.h"

int main(int argc, char* argv[]) {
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
