// The test programs' main: points the tests at the programs under test
// (unless the environment already does), then runs them.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
  setenv("LANG", "C.UTF-8", 0);
  setenv("QUOR_BINARY", QUOR_BINARY_DEFAULT, 0);
  setenv("QUOR_TOOLS", QUOR_TOOLS_DEFAULT, 0);
  setenv("QUOR_SAMPLES", QUOR_SAMPLES_DEFAULT, 0);
  setenv("QUOR_SOURCE", QUOR_SOURCE_DEFAULT, 0);
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
