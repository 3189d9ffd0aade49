// What the review's tests share: a typical header and base for the board
// writer, the in-process review, and snapshots of a board's files.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Quor.h"
#include "review/ReviewState.h"
#include "support/BoardWriter.h"

namespace quor::test {

// Byte 257 of a header: its status.
constexpr size_t StatusAt = 257;

// A header from "Mara Quill" to "All" with two replies and one coloured line.
HeaderSpec Header(const std::string& subject, uint8_t flags);
BaseSpec Base(const std::string& name, const std::string& file, std::vector<HeaderSpec> headers);
std::string Trimmed(std::string text);

// The in-process review on a board, headless, with a key script (keys the
// program takes only when it waits for one; the script's end acts as a
// break). Lock waits last `lockWaitMs`, looked at again every 10 ms.
std::vector<uint8_t> Keys(std::string_view keys);
RunOptions HeadlessRun(std::string_view keys, uint32_t lockWaitMs = DefaultLockWaitMs);
int RunArgument(const std::string& boardDir, std::string_view keys, uint32_t lockWaitMs = DefaultLockWaitMs);
int RunBoard(const BoardPaths& paths, std::string_view keys, uint32_t lockWaitMs = DefaultLockWaitMs);

// A header whose text names it (or is `text`), so that a text shown tells
// whose it is.
HeaderSpec Message(const std::string& subject, uint8_t flags, const std::string& text = "");
// A board peer's command with HDR and DAT standing for the first base's files.
std::vector<std::string> PeerArgs(const std::vector<std::string>& command, const BoardPaths& paths);
// A header file's bytes with one record's status byte set (none where
// `record` is negative).
std::vector<uint8_t> WithStatus(std::vector<uint8_t> bytes, long record, uint8_t status);
// The file as it was, with single bytes changed.
std::vector<uint8_t> WithBytes(std::vector<uint8_t> bytes, const std::vector<std::pair<size_t, uint8_t>>& changes);
// A screen row of `lead` and a path, the path cut from the left to fit the
// 80 columns as the program cuts it.
std::string RowWithPath(const std::string& lead, const std::string& path);
// A base's header file as the program builds its path.
std::string BuiltHeaderPath(const BoardPaths& paths, const std::string& stem);

// Every file of the board, to show that nothing but what a case names moved.
struct Snapshot {
  std::vector<std::string> Files;
  std::vector<std::vector<uint8_t>> Bytes;
};
Snapshot Take(const BoardPaths& paths);
// Compares every file with the snapshot, the ones given in `changed` with
// their expected bytes instead.
void ExpectFiles(const Snapshot& before,
                 const std::vector<std::pair<std::string, std::vector<uint8_t>>>& changed = {});

// Every regular file under `root`, by path with '/' between its names: what
// a run made or changed, wherever it is.
std::map<std::string, std::vector<uint8_t>> EveryFile(const std::string& root);
// A path as EveryFile names it.
std::string FileKey(const std::string& path);

// A board of one base, "One" (ONE.HDR), with these headers, in a fresh
// directory, and every file of it as written.
struct OneBaseBoard {
  TempDir Dir;
  BoardPaths Paths;
  Snapshot Before;
  explicit OneBaseBoard(std::vector<HeaderSpec> headers);
};

}  // namespace quor::test
