// The board's configuration (RENEGADE.DAT) and colour scheme (SCHEME.DAT).
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quor {

constexpr size_t HostConfigSize = 9471;         // boards before 1.20
constexpr size_t ModernHostConfigSize = 11392;  // 1.20 and later
constexpr size_t ColourSchemeSize = 231;

enum class BoardGeneration : uint8_t { Classic, Modern };

// The first record of RENEGADE.DAT, kept as the bytes that were read.
struct HostConfigRecord {
  std::vector<uint8_t> Bytes;
  BoardGeneration Generation;
};

using ColourSchemeRecord = std::array<uint8_t, ColourSchemeSize>;

// The two directory strings, as stored (a string field whose length byte
// claims more than the record holds is cut at the record's end).
std::string DataDir(const HostConfigRecord& config);
std::string MsgDir(const HostConfigRecord& config);

}  // namespace quor
