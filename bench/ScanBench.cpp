// In-process cases for Google Benchmark (`make bench`): the program's own
// work without a terminal or a process start.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Boards.h"
#include "Quor.h"
#include "hostdata/HeaderBlocks.h"
#include "hostdata/MessageStore.h"
#include "review/DecisionCheck.h"
#include "review/ReviewState.h"
#include "platform/SharedFiles.h"
#include "support/BoardWriter.h"
#include "tui/Toolkit.h"
#include "view/ColourWriter.h"

namespace quor::test {
namespace {

// The whole scan of a large base, headless.
void BM_ScanValidatedBase(benchmark::State& state) {
  TempDir dir;
  const BoardPaths paths = LargeBoard(dir.Path, state.range(0), 0);
  RunOptions options;
  options.Headless = true;
  for (auto _ : state) {
    benchmark::DoNotOptimize(RunQuor({paths.BoardDir}, options));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ScanValidatedBase)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_WriteColouredLine(benchmark::State& state) {
  ResetToolkit(25);
  const std::string line = "|12Hello |07there, ^3this |1Fline |15has |09some colour codes in it|07.";
  for (auto _ : state) WriteColoured(1, 7, 15, line);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_WriteColouredLine);

// The identity check made under the lock before every write: a record that
// differs in its text's size (the common case), and the same message,
// where every field is compared.
void BM_SameMessage(benchmark::State& state) {
  HeaderSpec fields;
  fields.FromName = "Mara Quill";
  fields.ToName = "All";
  fields.Subject = "Hello there";
  fields.TextPosition = 100;
  fields.TextSize = 3;
  MessageHeader offered{MakeHeader(fields)};
  if (state.range(0) == 0) fields.TextSize = 4;
  MessageHeader candidate{MakeHeader(fields)};
  const MessageIdentity identity = IdentityFields(offered);
  for (auto _ : state) benchmark::DoNotOptimize(SameFields(candidate, identity));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SameMessage)->Arg(0)->Arg(1);

constexpr int SearchHeaders = 1000000;

// A header file of a million headers whose last one is the message looked
// for: the search from the first record reads and compares them all.
std::string MillionHeaderFile(const std::string& dir, MessageHeader& wanted) {
  HeaderSpec fields;
  fields.FromName = "Mara Quill";
  fields.ToName = "All";
  fields.Subject = "Hello there";
  fields.TextSize = 3;
  const std::string path = dir + "/LARGE.HDR";
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  std::vector<uint8_t> chunk;
  for (int k = 0; k < SearchHeaders; ++k) {
    fields.PDate = k;
    auto record = MakeHeader(fields);
    chunk.insert(chunk.end(), record.begin(), record.end());
    if (k == SearchHeaders - 1) wanted.Bytes = record;
    if (chunk.size() >= 4096 * HeaderSize || k == SearchHeaders - 1) {
      if (write(fd, chunk.data(), chunk.size()) != static_cast<ssize_t>(chunk.size())) std::perror("write");
      chunk.clear();
    }
  }
  close(fd);
  return path;
}

void BM_FindMessageInAMillionHeaders(benchmark::State& state) {
  TempDir dir;
  MessageHeader wanted{};
  const std::string path = MillionHeaderFile(dir.Path, wanted);
  ResetFiles();
  for (auto _ : state) {
    DosFile file;
    OpenFile(file, path, 1, OpenFor::Reading);
    IoStatus status = IoSuccess;
    const MessageIdentity identity = IdentityFields(wanted);
    const auto same = [&](int64_t, const MessageHeader& record) { return SameFields(record, identity); };
    if (FindNearestRecord(file, 0, same, status) != SearchHeaders - 1) state.SkipWithError("not found");
    CloseFile(file);
  }
  state.SetItemsProcessed(state.iterations() * SearchHeaders);
  state.SetBytesProcessed(state.iterations() * SearchHeaders * static_cast<int64_t>(HeaderSize));
}
BENCHMARK(BM_FindMessageInAMillionHeaders)->Unit(benchmark::kMillisecond);

// The same file read through as cat would, for the search's ratio.
void BM_ReadAMillionHeadersLikeCat(benchmark::State& state) {
  TempDir dir;
  MessageHeader wanted{};
  const std::string path = MillionHeaderFile(dir.Path, wanted);
  std::vector<uint8_t> buffer(128 * 1024);
  for (auto _ : state) {
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    while (read(fd, buffer.data(), buffer.size()) > 0) {
    }
    close(fd);
  }
  state.SetBytesProcessed(state.iterations() * SearchHeaders * static_cast<int64_t>(HeaderSize));
}
BENCHMARK(BM_ReadAMillionHeadersLikeCat)->Unit(benchmark::kMillisecond);

// The digest of a message's text at its largest (65,535 bytes), as the
// offer takes it and every candidate under the lock whose fields agree.
void BM_DigestOfTheLongestText(benchmark::State& state) {
  std::vector<uint8_t> text(65535);
  for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<uint8_t>(i * 7);
  for (auto _ : state) benchmark::DoNotOptimize(DigestOfText(text.data(), text.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_DigestOfTheLongestText);

constexpr long CheckedHeaders = 1000000;
constexpr long DecisionEvery = 1000;

// The check at the run's end on a base of 1,000,000 headers with 1,000
// decisions (every 1,000th message deleted, each with a text to digest):
// each found at its record, its text read and digested.
void BM_EndOfRunCheckOf1000Decisions(benchmark::State& state) {
  TempDir dir;
  const BoardPaths paths = LargeBoard(dir.Path, CheckedHeaders, DecisionEvery);
  const int fd = open(paths.HeaderFiles[0].c_str(), O_WRONLY | O_CLOEXEC);
  const uint8_t textSize[2] = {6, 0};  // the base's first text, "hello"
  const uint8_t deleted = StatusUnv | StatusDel;
  for (long number = DecisionEvery; number <= CheckedHeaders; number += DecisionEvery) {
    const off_t at = (number - 1) * static_cast<off_t>(HeaderSize);
    if (pwrite(fd, textSize, 2, at + 248) != 2 || pwrite(fd, &deleted, 1, at + StatusFlagsOffset) != 1) {
      state.SkipWithError("write");
    }
  }
  close(fd);
  RunOptions options;
  options.Headless = true;
  BeginRun(options);
  Review.Decisions.clear();
  DosFile file;
  OpenFile(file, paths.HeaderFiles[0], HeaderSize, OpenFor::Reading);
  for (long number = DecisionEvery; number <= CheckedHeaders; number += DecisionEvery) {
    MessageHeader header{};
    ReadHeaderAt(file, number - 1, header);
    const BaseFiles files{paths.HeaderFiles[0], paths.TextFiles[0]};
    Review.Decisions.push_back({.BaseName = "Large",
                                .Files = files,
                                .Shown = number,
                                .Index = number - 1,
                                .What = {.Identity = IdentityOf(header, files.TextPath),
                                         .OfferedFlags = StatusUnv,
                                         .Toggled = StatusDel,
                                         .FlagsLeft = deleted},
                                .Counted = true});
  }
  CloseFile(file);
  for (auto _ : state) {
    Review.Tally.Deleted = 0;
    CheckDecisions();
    if (Review.Tally.Deleted != CheckedHeaders / DecisionEvery) state.SkipWithError("a decision did not hold");
  }
  EndRun(0);
  state.SetItemsProcessed(state.iterations() * (CheckedHeaders / DecisionEvery));
}
BENCHMARK(BM_EndOfRunCheckOf1000Decisions)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace quor::test

BENCHMARK_MAIN();
