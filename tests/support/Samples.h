// The real board files beside the checkout (../shared/samples, or where
// QUOR_SAMPLES points), read where they lie and never copied into the tree.
#pragma once
#include <initializer_list>
#include <string>

namespace quor::test {

// The directory of the samples.
std::string SamplesDir();
// Empty when every file or directory named (relative to the samples) is
// there; otherwise what is missing, to skip the test with. Under CI (the
// variable set and not empty) the samples must be there: a missing one is
// also a failure of the test.
std::string MissingSamples(std::initializer_list<const char*> relative);

}  // namespace quor::test
