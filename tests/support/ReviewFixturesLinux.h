// What the review's tests share that needs POSIX: a second process
// (quor-BoardPeer) working on the same files, and quor started on a board
// in a pseudo-terminal.
#pragma once
#include <sys/types.h>

#include <functional>
#include <string>

#include "support/PtyScreen.h"
#include "support/ReviewFixtures.h"

namespace quor::test {

// Runs one of the test tools to its end, its output discarded; its exit code.
int RunTool(const std::string& name, const std::vector<std::string>& args);

// A board peer started in the background, its output read line by line;
// closing its input lets go of a lock held "until told".
struct Peer {
  pid_t Pid = -1;
  int Output = -1;
  int Input = -1;

  bool Start(const std::vector<std::string>& args);
  // Another program as the peer: the command's first word is the program,
  // looked for in PATH unless it has a slash.
  bool StartCommand(std::vector<std::string> command);
  std::string Line();
  void LetGo();
  int Wait();
  ~Peer();
};
// Starts a peer that takes a lock (its arguments from "lock" on) and waits
// until it says it holds it.
testing::AssertionResult HoldLock(Peer& peer, const std::vector<std::string>& args);

// For FileSystemCalls.Open: an open for update refused with
// RefusedUpdateErrno, as another user's files or a read-only mount refuse
// it (root is refused nothing, so the refusal is injected); reads open.
extern int RefusedUpdateErrno;
int OpenRefusingUpdate(const char* path, int flags);

// A user without rights to the board's files: where the tests run as root
// (whom modes do not stop), the process drops to the unprivileged user
// `nobody`. False (with errno) when it can't.
bool DropRights();
// Runs `body` in a child process as such a user; its exit code, with what
// it wrote into its string in `said`; -1 when the child could not drop its
// rights or start.
int AsUserWithoutRights(const std::function<int(std::string& said)>& body, std::string& said);
// Lets everyone read (and enter) the tree, so that such a user reads the board.
void OpenToEveryone(const std::string& dir);

// quor on the board, in a pseudo-terminal.
PtyHandle StartQuor(const BoardPaths& paths, const PtyOptions& options = {});
// The menu is up for the header with this subject, and the program waits
// for the operator's key: keys sent now are this header's.
testing::AssertionResult WaitForOffer(PtyProcess& p, const std::string& subject, int timeoutMs = 20000);

// One review end to end: a board in a fresh directory, its first header
// file as written, and quor on it.
struct ReviewRun {
  TempDir Dir;
  BoardPaths Paths;
  std::vector<uint8_t> Before;
  PtyHandle Quor;
};
// Writes the board, keeping its first header file as written.
void WriteReviewBoard(ReviewRun& run, const BoardSpec& layout);
// Writes the board, starts quor on it and waits for the first offer.
testing::AssertionResult StartReview(ReviewRun& run, const BoardSpec& layout, const std::string& subject,
                                     const PtyOptions& options = {});

}  // namespace quor::test
