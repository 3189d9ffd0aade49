// Taking a fuzz input apart, and the layouts the seed maker writes for each
// target. A field the input runs out before reads as zero.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace quor::fuzz {

struct FuzzInput {
  const uint8_t* Data;
  size_t Size;
  size_t Pos = 0;

  uint8_t Byte() { return Pos < Size ? Data[Pos++] : 0; }
  uint16_t U16() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
  int32_t I32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(Byte()) << (8 * i);
    return static_cast<int32_t>(v);
  }
  std::vector<uint8_t> Take(size_t n) {
    n = n < Size - Pos ? n : Size - Pos;
    std::vector<uint8_t> bytes(Data + Pos, Data + Pos + n);
    Pos += n;
    return bytes;
  }
  std::vector<uint8_t> Rest() { return Take(Size - Pos); }
  std::string_view RestView() {
    std::string_view rest(reinterpret_cast<const char*>(Data + Pos), Size - Pos);
    Pos = Size;
    return rest;
  }
};

// A property the target checks failed: abort, so libFuzzer keeps the input.
inline void Require(bool holds) {
  if (!holds) std::abort();
}

// records: one kind byte, then the bytes of that record or file.
enum RecordKind : uint8_t { ConfigFile, SchemeFile, BaseRecordBytes, HeaderRecordBytes, RecordKinds };

// pager: rows byte (24 + n % 232), 10 caret palette bytes, a flags byte, a
// key-script length byte (n % 16) and the script; then, with FromTextFile,
// the header's TextPosition (4) and TextSize (2); the rest is the text.
constexpr uint8_t FromTextFile = 1;
constexpr uint8_t MinRows = 24;
constexpr uint8_t RowChoices = 232;
constexpr uint8_t MaxScript = 16;

// header panel: 10 caret palette bytes, n (4), m (4), the 326 header bytes,
// the rest is the base record.

// keys: a flags byte (Utf8, MoreMayCome, EscWaited), a binding count (n % 4) and as
// many bindings (code as an escaped code, scan byte), then the codes: a byte
// is its own code, except EscapeCode, which takes the next two bytes (low,
// high) as the code v when v < 256, else 256 + v % 1024.
constexpr uint8_t KeysUtf8 = 1;
constexpr uint8_t KeysMoreMayCome = 2;
constexpr uint8_t KeysEscWaited = 4;
constexpr uint8_t EscapeCode = 0xFF;
constexpr uint8_t MaxBindings = 4;

// paths: a sequence of operations, each an op byte and a length-prefixed
// path (length byte, bytes).
enum PathOp : uint8_t { ResolveOp, ChangeDirOp, InferOp, PatternOp, PathOps };

}  // namespace quor::fuzz
