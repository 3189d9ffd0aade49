// What the review's tests share.
#include "support/ReviewFixtures.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace quor::test {

namespace {

std::vector<char*> Argv(std::vector<std::string>& all) {
  std::vector<char*> argv;
  for (auto& arg : all) argv.push_back(arg.data());
  argv.push_back(nullptr);
  return argv;
}

int ExitCodeOf(pid_t pid) {
  int status = 0;
  if (pid > 0) waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

HeaderSpec Header(const std::string& subject, uint8_t flags) {
  HeaderSpec header;
  header.FromName = "Mara Quill";
  header.ToName = "All";
  header.Subject = subject;
  header.StatusFlags = flags;
  header.NumReplies = 2;
  header.Lines = {"|12Hello|07 there"};
  return header;
}

BaseSpec Base(const std::string& name, const std::string& file, std::vector<HeaderSpec> headers) {
  BaseSpec base;
  base.Name = name;
  base.File = file;
  base.Headers = std::move(headers);
  return base;
}

std::string Trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

std::vector<uint8_t> Keys(std::string_view keys) {
  return std::vector<uint8_t>(keys.begin(), keys.end());
}

RunOptions HeadlessRun(std::string_view keys, uint32_t lockWaitMs) {
  RunOptions options;
  options.Headless = true;
  options.Keys = Keys(keys);
  options.LockWaitMs = lockWaitMs;
  options.LockRetryMs = 10;
  return options;
}

int RunArgument(const std::string& boardDir, std::string_view keys, uint32_t lockWaitMs) {
  return RunQuor({boardDir}, HeadlessRun(keys, lockWaitMs));
}

int RunBoard(const BoardPaths& paths, std::string_view keys, uint32_t lockWaitMs) {
  return RunArgument(paths.BoardDir, keys, lockWaitMs);
}

std::vector<uint8_t> WithBytes(std::vector<uint8_t> bytes, const std::vector<std::pair<size_t, uint8_t>>& changes) {
  for (auto [at, value] : changes) bytes.at(at) = value;
  return bytes;
}

std::string RowWithPath(const std::string& lead, const std::string& path) {
  const size_t room = 80 - lead.size();
  return lead + (path.size() <= room ? path : "..." + path.substr(path.size() - room + 3));
}

std::string BuiltHeaderPath(const BoardPaths& paths, const std::string& stem) {
  return paths.StoredMsgDir + stem + ".HDR";
}

Snapshot Take(const BoardPaths& paths) {
  Snapshot shot;
  shot.Files = {paths.ConfigFile, paths.SchemeFile, paths.BaseListFile};
  shot.Files.insert(shot.Files.end(), paths.HeaderFiles.begin(), paths.HeaderFiles.end());
  shot.Files.insert(shot.Files.end(), paths.TextFiles.begin(), paths.TextFiles.end());
  for (const auto& file : shot.Files) shot.Bytes.push_back(ReadFileBytes(file));
  return shot;
}

void ExpectFiles(const Snapshot& before, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& changed) {
  for (size_t i = 0; i < before.Files.size(); ++i) {
    std::vector<uint8_t> expected = before.Bytes[i];
    for (const auto& [file, bytes] : changed) {
      if (file == before.Files[i]) expected = bytes;
    }
    EXPECT_EQ(ReadFileBytes(before.Files[i]), expected) << before.Files[i];
  }
}

OneBaseBoard::OneBaseBoard(std::vector<HeaderSpec> headers) {
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", std::move(headers))};
  Paths = WriteBoard(Dir.Path, layout);
  Before = Take(Paths);
}

int RunTool(const std::string& name, const std::vector<std::string>& args) {
  const std::string tool = ToolPath(name);
  std::vector<std::string> all = {tool};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = Argv(all);
  pid_t pid = -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  int spawned = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  return ExitCodeOf(pid);
}

bool Peer::Start(const std::vector<std::string>& args) {
  int out[2];
  int in[2];
  // Not inherited by programs started later (quor itself): the peer must see
  // the end of its input when the test lets go.
  if (pipe2(out, O_CLOEXEC) != 0) return false;
  if (pipe2(in, O_CLOEXEC) != 0) {
    close(out[0]);
    close(out[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addclose(&actions, in[1]);
  const std::string tool = ToolPath("BoardPeer");
  std::vector<std::string> all = {tool};
  all.insert(all.end(), args.begin(), args.end());
  std::vector<char*> argv = Argv(all);
  int spawned = posix_spawn(&Pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  close(in[0]);
  Output = out[0];
  Input = in[1];
  if (spawned != 0) Pid = -1;
  return spawned == 0;
}

std::string Peer::Line() {
  std::string line;
  char ch;
  while (read(Output, &ch, 1) == 1 && ch != '\n') line.push_back(ch);
  return line;
}

void Peer::LetGo() {
  if (Input >= 0) close(Input);
  Input = -1;
}

int Peer::Wait() {
  LetGo();
  const int code = ExitCodeOf(Pid);
  Pid = -1;
  return code;
}

Peer::~Peer() {
  Wait();
  if (Output >= 0) close(Output);
}

testing::AssertionResult HoldLock(Peer& peer, const std::vector<std::string>& args) {
  if (!peer.Start(args)) return testing::AssertionFailure() << "the peer did not start";
  const std::string said = peer.Line();
  if (said != "locked") return testing::AssertionFailure() << "the peer said \"" << said << "\", not \"locked\"";
  return testing::AssertionSuccess();
}

PtyHandle StartQuor(const BoardPaths& paths, const PtyOptions& options) {
  return PtyStart({QuorBinary(), paths.BoardDir}, options);
}

testing::AssertionResult WaitForOffer(PtyProcess& p, const std::string& subject, int timeoutMs) {
  auto offered = [&subject](PtyProcess& q) {
    return PtyShows(q, subject) && PtyShows(q, "Select your choice");
  };
  return PtyWaitForKeyWait(p, offered, timeoutMs) << "\nwaited for the offer of \"" << subject << "\"";
}

void WriteReviewBoard(ReviewRun& run, const BoardSpec& layout) {
  run.Paths = WriteBoard(run.Dir.Path, layout);
  if (!run.Paths.HeaderFiles.empty()) run.Before = ReadFileBytes(run.Paths.HeaderFiles[0]);
}

testing::AssertionResult StartReview(ReviewRun& run, const BoardSpec& layout, const std::string& subject,
                                     const PtyOptions& options) {
  WriteReviewBoard(run, layout);
  run.Quor = StartQuor(run.Paths, options);
  return WaitForOffer(*run.Quor, subject);
}

}  // namespace quor::test
