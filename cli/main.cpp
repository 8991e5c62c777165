#include <iostream>
#include <string>
#include <variant>
#include <vector>

#include "cli/command_line.h"
#include "cli/text_output.h"

#ifndef FOLIORA_TEXT_ONLY
#include <QGuiApplication>

#include "cli/booklet_output.h"
#endif

int main(int argc, char* argv[]) {
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto parsed = cli::parseCommandLine(args);
  if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
    std::cerr << "foliora-print: " << error->message << " (see foliora-print --help)\n";
    return 2;
  }
  const auto& request = std::get<cli::CommandLine>(parsed);
  if (request.mode != cli::CommandLine::Mode::Pdf &&
      request.mode != cli::CommandLine::Mode::Print) {
    return cli::runTextRequest(request, std::cout, std::cerr);
  }

#ifdef FOLIORA_TEXT_ONLY
  std::cerr << "foliora-print: this build lays books out but cannot print them\n";
  return 1;
#else
  // Fonts need the toolkit's application, and it never shows a window here. Its own
  // warnings stay off standard error, which carries only this program's messages.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << message.toStdString() << '\n';
  });
  int qtArgc = 1;
  QGuiApplication application(qtArgc, argv);
  return cli::runBookletRequest(request, std::cerr);
#endif
}
