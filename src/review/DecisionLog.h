// The record of the review's decisions that --log keeps: each one appended
// to the board's own sysop log (SYSOP.LOG in its logs directory) in the
// board's line form, where every sysop reads it in the board's log viewer,
// or as plain lines to a file named; a line at a time, the file opened and
// closed around it, as the board's nodes write theirs.
#pragma once

namespace quor {

// At the first offer: whether a line could be written (the file is opened
// for appending, made when missing, and closed); where it can't, row 8
// says "Decisions can't be logged: REASON: PATH" from then on.
void CheckDecisionLog();

// At the run's end (after the check of the decisions on disk, or after a
// break): a line for each decision, as the check found it, and one with
// the closing counts. Where they can't all be written, the closing screen
// tells why.
struct ScanOutcome;
void WriteDecisionLog(const ScanOutcome& scan, bool broken);

}  // namespace quor
