#pragma once

#include <cups/cups.h>

#include <string>

namespace printing {

// The calls this program makes into the print system's client library.
#define FOLIORA_CUPS_CALLS(X)                                                                \
  X(cupsAddOption)                                                                           \
  X(cupsCancelJob2)                                                                          \
  X(cupsCheckDestSupported) X(cupsCopyDestInfo) X(cupsCreateDestJob) X(cupsDoRequest)        \
      X(cupsEncryption) X(cupsFindDestDefault) X(cupsFinishDestDocument) X(cupsFreeDestInfo) \
          X(cupsFreeDests) X(cupsFreeOptions) X(cupsGetDefault2) X(cupsGetDest)              \
              X(cupsGetDestMediaByName) X(cupsGetDestMediaDefault) X(cupsGetDests2)          \
                  X(cupsGetOption) X(cupsLastError) X(cupsLastErrorString) X(cupsServer)     \
                      X(cupsStartDestDocument) X(cupsWriteRequestData) X(httpClose)          \
                          X(httpConnect2) X(httpGetFd) X(httpSeparateURI) X(httpSetTimeout)  \
                              X(httpShutdown) X(ippAddString) X(ippAddStrings)               \
                                  X(ippContainsString) X(ippDelete) X(ippFindAttribute)      \
                                      X(ippGetCount) X(ippGetOctetString) X(ippGetString)    \
                                          X(ippNewRequest) X(ippPort) X(pwgMediaForPPD)      \
                                              X(pwgMediaForPWG)

// The print system's client library, loaded the first time a printer is asked for: a PDF
// file is made without it, and a process that only writes one is spared loading it and the
// libraries it needs.
struct CupsLibrary {
#define FOLIORA_CUPS_POINTER(name) decltype(&::name) name = nullptr;
  FOLIORA_CUPS_CALLS(FOLIORA_CUPS_POINTER)
#undef FOLIORA_CUPS_POINTER

  // Why the library could not be loaded; empty once it is.
  std::string failure;
};

// Returns the library, loading it on the first call; safe from any thread. Its calls may be
// made only when its failure is empty.
const CupsLibrary& cupsLibrary();

}  // namespace printing
