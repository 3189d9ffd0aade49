// The bench's boards.
#include "Boards.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace quor::test {

// Has WriteBoard lay out a board whose one base holds a single header, then replaces that header
// file's contents with `count` records built in memory and written a chunk at a time. The other
// files stay as WriteBoard left them, so the plain records are byte copies of the one real header.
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

  // Must be read before the open below, whose O_TRUNC empties the file.
  const std::vector<uint8_t> first = ReadFileBytes(paths.HeaderFiles[0]);
  constexpr long PerChunk = 4096;
  std::vector<uint8_t> chunk(PerChunk * HeaderBytes);
  int fd = open(paths.HeaderFiles[0].c_str(), O_WRONLY | O_TRUNC);
  if (fd < 0) return paths;
  for (long start = 0; start < count; start += PerChunk) {
    // The last chunk may be short: a count of 10000 gives 4096, 4096 and 1808.
    const long n = std::min(PerChunk, count - start);
    for (long i = 0; i < n; ++i) {
      uint8_t* record = chunk.data() + i * HeaderBytes;
      // Counts from 1 across chunks, so `every` equal to `count` picks just the last record.
      const long number = start + i + 1;
      if (every > 0 && number % every == 0) {
        HeaderSpec offered = header;
        char subject[32];
        std::snprintf(subject, sizeof subject, "Offer-%07ld", number);
        offered.Subject = subject;
        offered.StatusFlags = 4;
        offered.TextPosition = 1;
        offered.TextSize = 0;
        const auto bytes = MakeHeader(offered);
        std::memcpy(record, bytes.data(), HeaderBytes);
      } else {
        std::memcpy(record, first.data(), HeaderBytes);
      }
    }
    // Just the n records filled this time; a short last chunk leaves older ones behind them.
    const size_t size = static_cast<size_t>(n) * HeaderBytes;
    if (write(fd, chunk.data(), size) != static_cast<ssize_t>(size)) break;
  }
  close(fd);
  return paths;
}

}  // namespace quor::test
