// Boards that the bench makes: a base of very many headers, written as
// copies of one record that the board writer made.
#pragma once
#include <string>

#include "support/BoardWriter.h"

namespace quor::test {

// One base of `count` headers; with `every` > 0 each every-th waits for
// validation and has the subject "Offer-N" (N its number, seven digits).
BoardPaths LargeBoard(const std::string& root, long count, long every);

}  // namespace quor::test
