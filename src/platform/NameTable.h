// The names of one directory, found as the board's file system finds them
// (letters without regard to case): a directory of many thousand names is
// looked up once per base, and its listing follows the directory's changes
// name by name. The names lie one after another in one block, placed in a
// table by the hash of their letters in capitals, so that a listing costs
// no allocation per name.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quor {

enum class ListedKind : uint8_t { Unknown, Regular, Other };

struct NameTable {
  // Each entry: its kind, its length, its bytes. Entries removed stay
  // until the table is rebuilt.
  std::string Entries;
  // Each slot: where its entry begins, plus 1, in the low half (0 is a free
  // slot, RemovedSlot one whose entry was removed), and the hash of its
  // letters in capitals in the high half, so that a lookup reads only the
  // entries whose hash is its own (in a table of many thousand names each
  // is a read from memory). A power of two long, never more than 3/4 used.
  std::vector<uint64_t> Slots;
  uint32_t Used = 0;  // slots not free
  uint32_t Live = 0;  // names held
  size_t DeadBytes = 0;  // of entries removed: the block is made anew once they are half of it
};

constexpr uint32_t RemovedSlot = UINT32_MAX;

// One name found: its spelling on disk and what the directory said it is.
struct FoundName {
  std::string_view Name;  // empty: none
  ListedKind Kind;
};

void ClearNames(NameTable& table, size_t expected = 0);
// Adds the name, or sets its kind when it is there already. Names longer
// than 255 bytes are not kept (no Linux name is).
void AddName(NameTable& table, std::string_view name, ListedKind kind);
// Adds the name unless one with the same letters (in whatever case) is
// there: false, and nothing changed, then (a name too long to keep is
// new each time). One probe of the table.
bool AddNewName(NameTable& table, std::string_view name, ListedKind kind);
void RemoveName(NameTable& table, std::string_view name);
// The exact spelling when it is there, else the first in byte order that
// differs from it only in the case of letters.
FoundName FindName(const NameTable& table, std::string_view name);

}  // namespace quor
