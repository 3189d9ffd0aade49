// Where the review's decisions go (--log): nowhere, the board's sysop log,
// or a file named.
#pragma once
#include <cstdint>
#include <string>

namespace quor {

enum class LogKind : uint8_t { None, Board, File };
struct LogTarget {
  LogKind Kind = LogKind::None;
  std::string Path;  // LogKind::File: the path as typed
};

}  // namespace quor
