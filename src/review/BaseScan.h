// The scan of every base and the write-back of offered headers.
#pragma once

namespace quor {

void ScanAllBases();
void ScanBase();

}  // namespace quor
