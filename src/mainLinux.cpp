// Quor: reviews the unvalidated messages of a Renegade board.
#include <string>
#include <vector>

#include "Quor.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  quor::RunOptions options;
  options.ProcessEnds = true;
  return quor::RunQuor(args, options);
}
