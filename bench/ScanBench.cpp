// Throughput of the parts that run once per header or once per line: the
// whole scan of a large base (headless), the header panel and the colour
// writer. Run with `make bench`.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "Quor.h"
#include "support/BoardWriter.h"
#include "tui/Toolkit.h"
#include "view/ColourWriter.h"

namespace quor::test {
namespace {

// A board with one base of `count` validated headers: the scan reads every
// header and offers none.
BoardPaths LargeBoard(const std::string& root, int count) {
  BoardSpec layout;
  BaseSpec base;
  base.Name = "|11Large";
  base.File = "LARGE";
  HeaderSpec header;
  header.FromName = "Sender";
  header.ToName = "All";
  header.Subject = "Seen";
  header.Lines = {"hello"};
  base.Headers.assign(count, header);
  layout.Bases.push_back(base);
  return WriteBoard(root, layout);
}

void BM_ScanValidatedBase(benchmark::State& state) {
  TempDir dir;
  const BoardPaths paths = LargeBoard(dir.Path, static_cast<int>(state.range(0)));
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

}  // namespace
}  // namespace quor::test

BENCHMARK_MAIN();
