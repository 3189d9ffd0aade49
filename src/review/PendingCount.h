// quor --pending and --list: how many messages wait in each base, or which,
// found by reading the board as the review reads it, with nothing drawn and
// nothing written.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/SharedFiles.h"

namespace quor {

struct PendingReport {
  int ExitCode;     // 0 when a message waits, 1 when none; else the review's code
  std::string Out;  // for standard output: a line per base (or per message) waiting, then the total
  std::string Err;  // for standard error: one line naming what failed, or empty
};

// What is asked: the counts (--pending) or the messages (--list); board
// text in UTF-8 or in ASCII stand-ins; the system calls of the run's file
// access (tests make one fail), null for the system's own.
enum class PendingForm : uint8_t { Counts, List };
struct PendingAsk {
  PendingForm Form = PendingForm::Counts;
  bool Utf8 = true;
  const FileSystemCalls* Calls = nullptr;
};

// `args`: the board directory alone. Counts: the count, a tab and the base's
// name for each base where messages wait. List: a line for each waiting
// message in the order the review offers them: the base's name, the
// message's number, the base's count of messages, its post date, sender,
// addressee and subject, tab-separated. Then "total N".
PendingReport ReportPending(const std::vector<std::string>& args, const PendingAsk& ask = {});

}  // namespace quor
