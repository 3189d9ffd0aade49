// A directory's names by their letters in capitals: open addressing over
// one block of entries.
#include "platform/NameTable.h"

#include <algorithm>
#include <cstring>

namespace quor {

namespace {

constexpr size_t LeastSlots = 64;

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// Eight bytes with their letters a..z in capitals, at once.
uint64_t UpperWord(uint64_t w) {
  constexpr uint64_t Ones = 0x0101010101010101ull;
  constexpr uint64_t Highs = 0x8080808080808080ull;
  const uint64_t low7 = w & ~Highs;
  const uint64_t fromA = low7 + (0x80 - 'a') * Ones;      // high bit: at least 'a'
  const uint64_t pastZ = low7 + (0x80 - 'z' - 1) * Ones;  // high bit: past 'z'
  const uint64_t letters = fromA & ~pastZ & ~w & Highs;
  return w ^ (letters >> 2);
}

// Of the letters in capitals, eight bytes a step: a lookup per base of a
// board of many thousand.
uint64_t Mixed(uint64_t hash, uint64_t word) {
  hash = (hash ^ UpperWord(word)) * 0xFF51AFD7ED558CCDull;
  return hash ^ (hash >> 32);
}

// The last 1 to 7 bytes as one word, each in its place: loads of a fixed
// size that overlap, never a byte past the name.
uint64_t TailWord(const char* p, size_t n) {
  if (n >= 4) {
    uint32_t first = 0, last = 0;
    std::memcpy(&first, p, 4);
    std::memcpy(&last, p + n - 4, 4);
    return first | static_cast<uint64_t>(last) << ((n - 4) * 8);
  }
  const auto byte = [p](size_t k) { return static_cast<uint64_t>(static_cast<uint8_t>(p[k])) << (k * 8); };
  return byte(0) | byte(n / 2) | byte(n - 1);
}

uint32_t HashOf(std::string_view name) {
  uint64_t hash = 0x9E3779B97F4A7C15ull ^ name.size();
  const char* p = name.data();
  size_t left = name.size();
  for (; left >= 8; p += 8, left -= 8) {
    uint64_t word = 0;
    std::memcpy(&word, p, 8);
    hash = Mixed(hash, word);
  }
  if (left > 0) hash = Mixed(hash, TailWord(p, left));
  return static_cast<uint32_t>(hash ^ (hash >> 29));
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

uint32_t EntryOf(uint64_t slot) {
  return static_cast<uint32_t>(slot);
}

uint32_t HashAt(uint64_t slot) {
  return static_cast<uint32_t>(slot >> 32);
}

// A slot that holds an entry.
bool Held(uint64_t slot) {
  return EntryOf(slot) != 0 && EntryOf(slot) != RemovedSlot;
}

std::string_view NameAt(const NameTable& table, uint64_t slot) {
  const size_t at = EntryOf(slot) - 1;
  return {table.Entries.data() + at + 2, static_cast<uint8_t>(table.Entries[at + 1])};
}

ListedKind KindAt(const NameTable& table, uint64_t slot) {
  return static_cast<ListedKind>(table.Entries[EntryOf(slot) - 1]);
}

size_t Mask(const NameTable& table) {
  return table.Slots.size() - 1;
}

// The slot that holds this very spelling, or the table's size.
size_t SlotOf(const NameTable& table, std::string_view name) {
  if (table.Slots.empty()) return 0;
  const uint32_t hash = HashOf(name);
  for (size_t i = hash & Mask(table);; i = (i + 1) & Mask(table)) {
    const uint64_t slot = table.Slots[i];
    if (EntryOf(slot) == 0) return table.Slots.size();
    if (Held(slot) && HashAt(slot) == hash && NameAt(table, slot) == name) return i;
  }
}

// Into slot `i`, free or emptied.
void PlaceAt(NameTable& table, size_t i, std::string_view name, uint32_t hash, ListedKind kind) {
  const auto at = static_cast<uint32_t>(table.Entries.size());
  const char head[2] = {static_cast<char>(kind), static_cast<char>(name.size())};
  table.Entries.append(head, 2).append(name);
  if (EntryOf(table.Slots[i]) == 0) ++table.Used;
  table.Slots[i] = static_cast<uint64_t>(hash) << 32 | (at + 1);
  ++table.Live;
}

void Place(NameTable& table, std::string_view name, uint32_t hash, ListedKind kind) {
  size_t i = hash & Mask(table);
  while (Held(table.Slots[i])) i = (i + 1) & Mask(table);
  PlaceAt(table, i, name, hash, kind);
}

// Made again from the names held, in a table of room for `room` of them.
void Rebuild(NameTable& table, size_t room) {
  NameTable old = std::move(table);
  ClearNames(table, room);
  for (const uint64_t slot : old.Slots) {
    if (Held(slot)) Place(table, NameAt(old, slot), HashAt(slot), KindAt(old, slot));
  }
}

}  // namespace

void ClearNames(NameTable& table, size_t expected) {
  size_t slots = LeastSlots;
  while (slots * 3 < expected * 4 + 4) slots *= 2;
  table.Entries.clear();
  table.Entries.reserve(expected * 16);  // a DOS name and its two bytes
  table.Slots.assign(slots, 0);
  table.Used = 0;
  table.Live = 0;
  table.DeadBytes = 0;
}

namespace {

// Room for one more name.
void MakeRoom(NameTable& table) {
  // A directory that changes all the while (a node's work files) must not
  // grow the block without end.
  if (table.Slots.empty() || (table.Used + 1) * 4 > table.Slots.size() * 3 ||
      table.DeadBytes * 2 > table.Entries.size() + 4096) {
    Rebuild(table, 2 * (table.Live + 1));
  }
}

}  // namespace

bool AddNewName(NameTable& table, std::string_view name, ListedKind kind) {
  if (name.size() > 255) return true;  // never kept, so never there
  MakeRoom(table);
  const uint32_t hash = HashOf(name);
  size_t free = table.Slots.size();
  for (size_t i = hash & Mask(table);; i = (i + 1) & Mask(table)) {
    const uint64_t slot = table.Slots[i];
    if (EntryOf(slot) == RemovedSlot) {
      if (free == table.Slots.size()) free = i;
      continue;
    }
    if (EntryOf(slot) == 0) {
      PlaceAt(table, free == table.Slots.size() ? i : free, name, hash, kind);
      return true;
    }
    if (HashAt(slot) == hash && SameLetters(NameAt(table, slot), name)) return false;
  }
}

void AddName(NameTable& table, std::string_view name, ListedKind kind) {
  if (name.size() > 255) return;
  MakeRoom(table);
  // Looked for along its probe, the first emptied slot on the way kept for it.
  const uint32_t hash = HashOf(name);
  size_t free = table.Slots.size();
  for (size_t i = hash & Mask(table);; i = (i + 1) & Mask(table)) {
    const uint64_t slot = table.Slots[i];
    if (EntryOf(slot) == RemovedSlot) {
      if (free == table.Slots.size()) free = i;
      continue;
    }
    if (EntryOf(slot) == 0) {
      PlaceAt(table, free == table.Slots.size() ? i : free, name, hash, kind);
      return;
    }
    if (HashAt(slot) == hash && NameAt(table, slot) == name) {
      table.Entries[EntryOf(slot) - 1] = static_cast<char>(kind);
      return;
    }
  }
}

void RemoveName(NameTable& table, std::string_view name) {
  if (const size_t i = SlotOf(table, name); i < table.Slots.size()) {
    table.Slots[i] = RemovedSlot;
    --table.Live;
    table.DeadBytes += 2 + name.size();
  }
}

FoundName FindName(const NameTable& table, std::string_view name) {
  FoundName found{{}, ListedKind::Unknown};
  if (table.Slots.empty()) return found;
  const uint32_t hash = HashOf(name);
  for (size_t i = hash & Mask(table);; i = (i + 1) & Mask(table)) {
    const uint64_t slot = table.Slots[i];
    if (EntryOf(slot) == 0) return found;
    if (!Held(slot) || HashAt(slot) != hash) continue;
    const std::string_view held = NameAt(table, slot);
    if (held == name) return {.Name = held, .Kind = KindAt(table, slot)};
    if (!SameLetters(held, name)) continue;
    if (found.Name.empty() || held < found.Name) found = {held, KindAt(table, slot)};
  }
}

}  // namespace quor
