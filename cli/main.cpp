#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <new>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "cli/checked_output.h"
#include "cli/command_line.h"
#include "cli/standard_input.h"
#include "cli/stop_on_signals.h"
#include "cli/text_output.h"
#include "textfile/pdf_target.h"

#ifndef FOLIORA_TEXT_ONLY
#include "cli/booklet_output.h"
#endif

namespace {

cli::ClosedStreams closedAtStart;

// How messages name standard output: by the file it is, where it is one.
std::string standardOutputName() {
  char target[4096];
  const ssize_t n = ::readlink("/proc/self/fd/1", target, sizeof target);
  if (n > 0 && n < static_cast<ssize_t>(sizeof target) && target[0] == '/') {
    return "\"" + std::string(target, static_cast<std::size_t>(n)) + "\" (standard output)";
  }
  return "standard output";
}

int runTextRequest(const cli::CommandLine& request) {
  std::shared_ptr<const booklet::RowMeasure> measure;
  if (request.wrap) {
#ifdef FOLIORA_TEXT_ONLY
    std::cerr << "foliora-print: this build has no fonts to measure rows with, so --wrap is "
                 "not available\n";
    return 1;
#else
    measure = cli::textRowMeasure(request, std::cerr);
    if (!measure) return 1;
#endif
  }
  // Named while it is open: the close below takes its name with it.
  const std::string outputName = standardOutputName();
  cli::CheckedOutput buffer(STDOUT_FILENO);
  std::ostream out(&buffer);
  const int status = cli::runTextRequest(request, out, std::cerr, std::move(measure));
  // A full disk or a closed pipe shows at the latest when the output is closed.
  if (const int error = buffer.close()) {
    std::cerr << "foliora-print: Cannot write " << outputName << ": " << std::strerror(error)
              << '\n';
    return 1;
  }
  return status;
}

// Whether the file at path is the one standard output writes into.
bool isStandardOutput(const std::string& path) {
  struct stat named {};
  struct stat output {};
  return ::stat(path.c_str(), &named) == 0 && ::fstat(STDOUT_FILENO, &output) == 0 &&
         named.st_dev == output.st_dev && named.st_ino == output.st_ino;
}

// A closed standard stream is no book and no output; /dev/null stands in for it only so that
// no file opened later takes its number.
bool refuseClosedStreams(const cli::CommandLine& request) {
  using Mode = cli::CommandLine::Mode;
  bool writesStandardOutput = request.mode != Mode::Print && request.mode != Mode::Pdf;
  if (request.mode == Mode::Pdf) {
    // /dev/stdout names the stand-in too.
    writesStandardOutput =
        request.pdfPath == cli::kStandardStream || isStandardOutput(request.pdfPath);
  }
  if (closedAtStart.input && request.bookPath == cli::kStandardStream) {
    std::cerr << "foliora-print: Cannot read standard input: it is closed\n";
    return true;
  }
  if (closedAtStart.output && writesStandardOutput) {
    std::cerr << "foliora-print: Cannot write standard output: it is closed\n";
    return true;
  }
  return false;
}

// Refuses standard output where it is the book, opened by the shell to be written over or
// added to.
std::optional<std::string> bookAsStandardOutput(const std::string& bookPath) {
  if (bookPath != cli::kStandardStream && isStandardOutput(bookPath)) {
    return standardOutputName() + " is the book itself";
  }
  return std::nullopt;
}

int runRequest(const cli::CommandLine& request) {
  if (refuseClosedStreams(request)) return 1;
  using Mode = cli::CommandLine::Mode;
  if (request.mode == Mode::List || request.mode == Mode::Page) {
    if (const auto refusal = bookAsStandardOutput(request.bookPath)) {
      std::cerr << "foliora-print: " << (request.mode == Mode::List ? "--list" : "--page") << ": "
                << *refusal << '\n';
      return 1;
    }
  }
  if (request.mode != Mode::Pdf && request.mode != Mode::Print) return runTextRequest(request);
  if (request.mode == Mode::Pdf) {
    // Standard output is written into whatever it is, except the book.
    const auto refusal = request.pdfPath == cli::kStandardStream
                             ? bookAsStandardOutput(request.bookPath)
                             : textfile::checkPdfTarget(request.bookPath, request.pdfPath);
    if (refusal) {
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

int run(int argc, char* argv[]) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto parsed = cli::parseCommandLine(args);
  if (const auto* error = std::get_if<cli::UsageError>(&parsed)) {
    std::cerr << "foliora-print: " << error->message << " (see foliora-print --help)\n";
    return 2;
  }
  const auto& request = std::get<cli::CommandLine>(parsed);
  try {
    return runRequest(request);
  } catch (const std::bad_alloc&) {
    std::cerr << "foliora-print: there is not enough memory for "
              << (request.bookPath == cli::kStandardStream ? "the book on standard input"
                                                           : "\"" + request.bookPath + "\"")
              << '\n';
    return 1;
  }
}

}  // namespace

int main(int argc, char* argv[]) {
  closedAtStart = cli::openClosedStandardStreams();
  // Past a file-size limit a write would end the program without a word; ignored, the
  // signal leaves the write to fail with its reason, which is then said.
  std::signal(SIGXFSZ, SIG_IGN);
  std::ios::sync_with_stdio(false);
  const cli::StopOnSignals stopper;
  return run(argc, argv);
}
