// Boards that the bench makes: bases of very many headers, written as
// copies of records that the board writer made, and boards of many bases.
#pragma once
#include <string>
#include <vector>

#include "support/BoardWriter.h"

namespace quor::test {

// One base of `count` headers; with `every` > 0 each every-th waits for
// validation and has the subject "Offer-N" (N its number, seven digits).
BoardPaths LargeBoard(const std::string& root, long count, long every);

// `count` bases "B00000".."B99999", one header each, none waiting. With
// `lowerCase` every name on disk is in lower case; with `withoutFilesEvery`
// > 0 each such-th base has no files at all (a base nobody has posted in).
BoardPaths ManyBasesBoard(const std::string& root, int count, bool lowerCase, int withoutFilesEvery = 0);

// The header file at `path` made `count` records long: every record a copy
// of `filler`, but record placed[i].first, which is placed[i].second.
struct PlacedHeader {
  long Index;
  std::vector<uint8_t> Bytes;
};
bool SpreadHeaders(const std::string& path, long count, const std::vector<uint8_t>& filler,
                   const std::vector<PlacedHeader>& placed);

}  // namespace quor::test
