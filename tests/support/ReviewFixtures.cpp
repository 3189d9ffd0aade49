// What the review's tests share.
#include "support/ReviewFixtures.h"

#include <filesystem>

namespace quor::test {

// Builds test boards, runs quor on them and compares the files left on disk. Header, Message and
// Base fill the specs from which WriteBoard makes a board, and RunBoard goes through RunArgument
// and HeadlessRun to RunQuor. Take records the files' bytes and ExpectFiles reads the same paths
// again, so the snapshot has to come before the run it judges; WithStatus and WithBytes derive
// expected bytes from earlier ones.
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

// Strips trailing spaces alone, so a row of nothing but spaces becomes empty.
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
  options.SettleMs = 20;
  return options;
}

int RunArgument(const std::string& boardDir, std::string_view keys, uint32_t lockWaitMs) {
  return RunQuor({boardDir}, HeadlessRun(keys, lockWaitMs));
}

int RunBoard(const BoardPaths& paths, std::string_view keys, uint32_t lockWaitMs) {
  return RunArgument(paths.BoardDir, keys, lockWaitMs);
}

HeaderSpec Message(const std::string& subject, uint8_t flags, const std::string& text) {
  HeaderSpec header = Header(subject, flags);
  // Replaces the coloured line that Header put in; an empty text for subject "A" gives "Text of
  // A".
  header.Lines = {text.empty() ? "Text of " + subject : text};
  return header;
}

std::vector<std::string> PeerArgs(const std::vector<std::string>& command, const BoardPaths& paths) {
  std::vector<std::string> args;
  for (const std::string& word : command) {
    args.push_back(word == "HDR" ? paths.HeaderFiles[0] : word == "DAT" ? paths.TextFiles[0] : word);
  }
  return args;
}

std::vector<uint8_t> WithStatus(std::vector<uint8_t> bytes, long record, uint8_t status) {
  // With records of 326 bytes, record 2 has its status at 2 * 326 + 257 = 909. A record past the
  // end makes at() throw instead of writing outside the bytes.
  if (record >= 0) bytes.at(static_cast<size_t>(record) * HeaderBytes + StatusAt) = status;
  return bytes;
}

std::vector<uint8_t> WithBytes(std::vector<uint8_t> bytes, const std::vector<std::pair<size_t, uint8_t>>& changes) {
  for (auto [at, value] : changes) bytes.at(at) = value;
  return bytes;
}

std::string RowWithPath(const std::string& lead, const std::string& path) {
  const size_t room = 80 - lead.size();
  // A lead of 10 leaves room for 70: a path of 75 is cut from offset 75 - 70 + 3 = 8, and "..."
  // plus its last 67 characters fill the row. The lead may be at most 77 long, or the dots do not
  // fit.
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
  // Bytes[i] belongs to Files[i]; ExpectFiles relies on this order.
  for (const auto& file : shot.Files) shot.Bytes.push_back(ReadFileBytes(file));
  return shot;
}

void ExpectFiles(const Snapshot& before, const std::vector<std::pair<std::string, std::vector<uint8_t>>>& changed) {
  for (size_t i = 0; i < before.Files.size(); ++i) {
    std::vector<uint8_t> expected = before.Bytes[i];
    for (const auto& [file, bytes] : changed) {
      // Paths are compared as plain strings, so a changed file must be spelled as in the snapshot.
      if (file == before.Files[i]) expected = bytes;
    }
    EXPECT_EQ(ReadFileBytes(before.Files[i]), expected) << before.Files[i];
  }
}

std::map<std::string, std::vector<uint8_t>> EveryFile(const std::string& root) {
  std::map<std::string, std::vector<uint8_t>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files[entry.path().generic_string()] = ReadFileBytes(entry.path().string());
  }
  return files;
}

std::string FileKey(const std::string& path) {
  return std::filesystem::path(path).generic_string();
}

OneBaseBoard::OneBaseBoard(std::vector<HeaderSpec> headers) {
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", std::move(headers))};
  // Dir is declared before Paths and Before, so the directory exists by the time the board is
  // written into it.
  Paths = WriteBoard(Dir.Path, layout);
  Before = Take(Paths);
}

}  // namespace quor::test
