// What the review's tests share: a typical header and base for the board
// writer, and a second process (quor-BoardPeer) working on the same files.
#pragma once
#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/BoardWriter.h"

namespace quor::test {

// A header from "Mara Quill" to "All" with two replies and one coloured line.
HeaderSpec Header(const std::string& subject, uint8_t flags);
BaseSpec Base(const std::string& name, const std::string& file, std::vector<HeaderSpec> headers);
std::string Trimmed(std::string text);

// Runs one of the test tools to its end, its output discarded; its exit code.
int RunTool(const std::string& name, const std::vector<std::string>& args);

// A board peer started in the background, its output read line by line;
// closing its input lets go of a lock held "until told".
struct Peer {
  pid_t Pid = -1;
  int Output = -1;
  int Input = -1;

  bool Start(const std::vector<std::string>& args);
  std::string Line();
  void LetGo();
  int Wait();
  ~Peer();
};

}  // namespace quor::test
