// What shared code asks of the host system itself, beside the board's
// files: the system's words for an error, a directory's canonical path,
// whether any entry of a directory matches a find-first pattern, and the
// writing of the process's standard output and error. One half per system.
#pragma once
#include <string>
#include <string_view>

namespace quor {

// The system's own words for the error behind a failed step.
std::string SystemErrorText(int sysError);
// True for the errors that "access denied" says in full (and for none).
bool PlainAccessDenied(int sysError);
// The path of a host directory with every link and relative step resolved;
// empty when it cannot be had.
std::string CanonicalPath(const std::string& hostPath);
// True when at least one entry of the host directory (neither "." nor "..")
// matches the find-first pattern.
bool AnyEntryMatches(const std::string& hostDir, std::string_view pattern);

enum class StandardStream : unsigned char { Out, Err };
// Writes all of text to the process's standard output or error; false when
// the stream would not take it all (a reader gone, a full disk).
bool WriteStandardStream(StandardStream stream, std::string_view text);

}  // namespace quor
