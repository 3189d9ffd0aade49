// Quor on Windows: reviews the unvalidated messages of a Renegade board.
// The command line comes as UTF-16 and goes on as UTF-8.
#include <windows.h>

#include <string>
#include <vector>

#include "Quor.h"
#include "platform/WideTextWindows.h"

int wmain(int argc, wchar_t** argv) {
  // A drive without its medium fails as an error, not as a dialog box.
  SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(quor::Utf8FromWide(argv[i]));
  return quor::RunQuor(args, quor::RunOptions{});
}
