// The run's decisions found again on disk at its end, before the closing
// screen: the board takes no locks, so a decision written may have been
// undone since (its pack's copy of an older record, a node's whole-record
// write). Each is applied again where the message still waits, or told.
#pragma once

namespace quor {

// Counts what holds on disk into the tally, and adds a closing-screen line
// for each decision applied again or that could not be.
void CheckDecisions();

}  // namespace quor
