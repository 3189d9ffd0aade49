// The board's configuration (RENEGADE.DAT) and colour scheme (SCHEME.DAT):
// their first records kept as the bytes read, the generation of the layout,
// and the few fields the program uses.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/SharedFiles.h"

namespace quor {

constexpr size_t HostConfigSize = 9471;         // boards before 1.20
constexpr size_t ModernHostConfigSize = 11392;  // 1.20 and later
constexpr size_t ColourSchemeSize = 231;
constexpr size_t SchemeColoursOffset = 31;

enum class BoardGeneration : uint8_t { Classic, Modern };

// The first record of RENEGADE.DAT, kept as the bytes that were read.
struct HostConfigRecord {
  std::vector<uint8_t> Bytes;
  BoardGeneration Generation;
  // The directory RENEGADE.DAT was read from, ending in its separator: what
  // a relative directory string is taken from, never the working directory.
  std::string Anchor;
};

using ColourSchemeRecord = std::array<uint8_t, ColourSchemeSize>;

// The layout of a RENEGADE.DAT from its first bytes (as many as there are):
// Modern when it holds a whole 1.20 record and the data directory there ends
// in a separator.
BoardGeneration DetectGeneration(const uint8_t* bytes, size_t size);
size_t HostConfigRecordSize(BoardGeneration generation);

// Opens RENEGADE.DAT for reading and reads its first record in the layout
// found. The open's outcome, else the read's (100 when the file is shorter
// than one record); the file is closed either way.
IoStatus ReadHostConfig(std::string_view path, HostConfigRecord& config);
// Opens SCHEME.DAT for reading and reads what there is of its first record;
// bytes past the file's end stay 0. Only the open's outcome is given.
IoStatus ReadColourScheme(std::string_view path, ColourSchemeRecord& scheme);

// The two directory strings, as stored (a string field whose length byte
// claims more than the record holds is cut at the record's end); a relative
// one (or an empty one) placed in the Anchor.
std::string DataDir(const HostConfigRecord& config);
std::string MsgDir(const HostConfigRecord& config);
// The board's logs directory (where its nodes keep SYSOP.LOG), placed as the
// other two are; "" when the board names none: an empty string is no
// directory here, never the anchor.
std::string LogsDir(const HostConfigRecord& config);
// The stored string placed in the anchor when it names no root or drive.
std::string Anchored(std::string_view anchor, std::string dir);

// A board file's path as the program builds it: a directory string with the
// name appended as it stands, kept whole (a cut would name another file).
std::string BoardPath(std::string_view dir, std::string_view name);

}  // namespace quor
