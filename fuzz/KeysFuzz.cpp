// The key decoder over arbitrary input codes: bytes, ncurses key codes and
// the terminal's extra bindings, in either locale, with or without more to
// come, a lone ESC waited out or not.
#include <vector>

#include "FuzzInput.h"
#include "terminal/KeyDecoderLinux.h"

namespace quor::fuzz {
namespace {

int NextCode(FuzzInput& in) {
  const uint8_t b = in.Byte();
  if (b != EscapeCode) return b;
  const uint16_t v = in.U16();
  return v < 256 ? v : 256 + v % 1024;
}

// Console key bytes come as whole keys: a character code, or 0 and a scan code.
bool WholeKeys(const std::vector<uint8_t>& out) {
  for (size_t i = 0; i < out.size(); ++i) {
    if (out[i] == 0 && ++i == out.size()) return false;
  }
  return true;
}

}  // namespace
}  // namespace quor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quor;
  using namespace quor::fuzz;
  FuzzInput in{data, size};
  const uint8_t flags = in.Byte();
  std::vector<KeyBinding> bindings(in.Byte() % MaxBindings);
  for (KeyBinding& binding : bindings) binding = {NextCode(in), in.Byte()};
  std::vector<int> codes;
  while (in.Pos < in.Size) codes.push_back(NextCode(in));
  const bool utf8 = (flags & KeysUtf8) != 0;
  const bool more = (flags & KeysMoreMayCome) != 0;
  const bool escWaited = (flags & KeysEscWaited) != 0;

  std::vector<uint8_t> out;
  const DecodedKeys done = DecodeKeys({codes, more, utf8, bindings, escWaited}, out);
  Require(done.Consumed <= codes.size());
  Require(more || done.Consumed == codes.size());
  Require(WholeKeys(out));

  // A key left waiting for its rest decodes, once nothing more comes, as it
  // would have with the whole input at once.
  std::vector<uint8_t> whole;
  const DecodedKeys all = DecodeKeys({codes, false, utf8, bindings}, whole);
  Require(all.Consumed == codes.size());
  std::vector<int> rest(codes.begin() + static_cast<std::ptrdiff_t>(done.Consumed), codes.end());
  const DecodedKeys after = DecodeKeys({rest, false, utf8, bindings}, out);
  Require(out == whole);
  Require((done.Resized || after.Resized) == all.Resized);
  return 0;
}
