// The process's standard output and error, for the options that need no
// terminal (--help, --version, --pending) and for the lines after a run.
#pragma once
#include <cstdint>
#include <string_view>

namespace quor {

enum class StandardStream : uint8_t { Out, Err };

enum class StreamWrite : uint8_t {
  Whole,       // every byte was taken
  ReaderGone,  // the reading end of a pipe was closed: a shell's quiet end
  Failed,      // anything else: a full disk, an I/O error
};

// 128 + SIGPIPE: what a shell reports for a writer whose reader went away.
constexpr int ClosedPipeExitCode = 141;

// Whether text written for people here (standard output, a log named on
// the command line) is read as UTF-8: the locale of the environment says
// so on Linux (else it gets ASCII stand-ins); Windows' streams turn UTF-8
// into whatever they write.
bool PlainTextIsUtf8();

// Writes all of text. Where the system ends a writer whose reader has gone
// by a signal, that happens here, as it does to any other tool in a pipe.
StreamWrite WriteStandardStream(StandardStream stream, std::string_view text);

}  // namespace quor
