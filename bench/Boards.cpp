// The bench's boards.
#include "Boards.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace quor::test {

// The file must already exist, as open is not asked to create it, and it is emptied at once, so
// filler has to be read beforehand. Filler and each placed Bytes need at least HeaderBytes bytes.
// Indexes must be ascending, distinct and below count: one that is never matched holds back itself
// and all after it.
bool SpreadHeaders(const std::string& path, long count, const std::vector<uint8_t>& filler,
                   const std::vector<PlacedHeader>& placed) {
  constexpr long PerChunk = 4096;
  std::vector<uint8_t> chunk(PerChunk * HeaderBytes);
  const int fd = open(path.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
  if (fd < 0) return false;
  bool ok = true;
  size_t next = 0;  // placed is in record order
  for (long start = 0; ok && start < count; start += PerChunk) {
    const long n = std::min(PerChunk, count - start);
    for (long i = 0; i < n; ++i) {
      const uint8_t* from = filler.data();
      if (next < placed.size() && placed[next].Index == start + i) from = placed[next++].Bytes.data();
      std::memcpy(chunk.data() + i * HeaderBytes, from, HeaderBytes);
    }
    const size_t size = static_cast<size_t>(n) * HeaderBytes;
    // A short write counts as failure and ends the loop.
    ok = write(fd, chunk.data(), size) == static_cast<ssize_t>(size);
  }
  // close stands first so that the descriptor is released after a failed write too.
  return close(fd) == 0 && ok;
}

BoardPaths LargeBoard(const std::string& root, long count, long every) {
  BoardSpec layout;
  BaseSpec base;
  base.Name = "|11Large";
  base.File = "LARGE";
  HeaderSpec header;
  header.FromName = "Sender";
  header.ToName = "All";
  header.Subject = "Seen";
  header.Lines = {"hello"};
  base.Headers = {header};
  layout.Bases.push_back(base);
  BoardPaths paths = WriteBoard(root, layout);

  std::vector<PlacedHeader> offers;
  // With every = 1000 and count = 1,000,000 this makes 1,000 offers, the first at record index
  // 999, the last at 999,999. Zero makes none.
  for (long number = every; every > 0 && number <= count; number += every) {
    HeaderSpec offered = header;
    char subject[32];
    std::snprintf(subject, sizeof subject, "Offer-%07ld", number);
    offered.Subject = subject;
    offered.StatusFlags = 4;
    offered.TextPosition = 1;
    offered.TextSize = 0;
    const auto bytes = MakeHeader(offered);
    offers.push_back({number - 1, {bytes.begin(), bytes.end()}});
  }
  // The one record WriteBoard made becomes the filler, read before SpreadHeaders truncates the
  // file.
  const std::vector<uint8_t> first = ReadFileBytes(paths.HeaderFiles[0]);
  if (first.size() < HeaderBytes || !SpreadHeaders(paths.HeaderFiles[0], count, first, offers)) {
    // A failure is only reported; the caller gets the paths all the same.
    std::fprintf(stderr, "bench: could not write %s\n", paths.HeaderFiles[0].c_str());
  }
  return paths;
}

BoardPaths ManyBasesBoard(const std::string& root, int count, bool lowerCase, int withoutFilesEvery) {
  BoardSpec layout;
  layout.LowerCaseNames = lowerCase;
  HeaderSpec header;
  header.FromName = "Sender";
  header.ToName = "All";
  header.Subject = "Seen";
  header.Lines = {"hello"};
  for (int i = 0; i < count; ++i) {
    BaseSpec base;
    char file[16];
    std::snprintf(file, sizeof file, "B%05d", i);
    base.Name = std::string("Base ") + file;
    base.File = file;
    base.Headers = {header};
    // With 2, bases B00001, B00003 and so on go without files; the test for > 0 also keeps the
    // remainder from dividing by zero.
    if (withoutFilesEvery > 0 && i % withoutFilesEvery == withoutFilesEvery - 1) {
      base.WriteHeaderFile = false;
      base.WriteTextFile = false;
    }
    layout.Bases.push_back(base);
  }
  return WriteBoard(root, layout);
}

}  // namespace quor::test
