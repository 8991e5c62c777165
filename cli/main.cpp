#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <variant>
#include <vector>

#include "cli/checked_output.h"
#include "cli/command_line.h"
#include "textfile/pdf_target.h"
#include "cli/text_output.h"

#ifndef FOLIORA_TEXT_ONLY
#include "cli/booklet_output.h"
#endif

namespace {

int runTextRequest(const cli::CommandLine& request) {
  cli::CheckedOutput buffer(STDOUT_FILENO);
  std::ostream out(&buffer);
  const int status = cli::runTextRequest(request, out, std::cerr);
  // A full disk or a closed pipe shows at the latest when the output is closed.
  if (const int error = buffer.close()) {
    std::cerr << "foliora-print: cannot write the output: " << std::strerror(error) << '\n';
    return 1;
  }
  return status;
}

int run(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto parsed = cli::parseCommandLine(args);
  if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
    std::cerr << "foliora-print: " << error->message << " (see foliora-print --help)\n";
    return 2;
  }
  const auto& request = std::get<cli::CommandLine>(parsed);
  if (request.mode != cli::CommandLine::Mode::Pdf &&
      request.mode != cli::CommandLine::Mode::Print) {
    return runTextRequest(request);
  }
  if (request.mode == cli::CommandLine::Mode::Pdf) {
    if (const auto refusal = textfile::checkPdfTarget(request.bookPath, request.pdfPath)) {
      std::cerr << "foliora-print: --pdf: " << *refusal << '\n';
      return 1;
    }
  }

#ifdef FOLIORA_TEXT_ONLY
  std::cerr << "foliora-print: this build lays books out but cannot print them\n";
  return 1;
#else
  return cli::runBookletRequest(request, std::cerr);
#endif
}

}  // namespace

int main(int argc, char* argv[]) {
  // Past a file-size limit a write would end the program without a word; ignored, the
  // signal leaves the write to fail with its reason, which is then said.
  std::signal(SIGXFSZ, SIG_IGN);
  std::ios::sync_with_stdio(false);
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::cerr << "foliora-print: there is not enough memory for this book\n";
    return 1;
  }
}
