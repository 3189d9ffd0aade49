// A directory's names by their letters in capitals: open addressing over
// one block of entries.
#include "platform/NameTable.h"

namespace quor {

namespace {

constexpr size_t LeastSlots = 64;

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

uint32_t HashOf(std::string_view name) {
  uint32_t hash = 2166136261u;
  for (char c : name) {
    hash ^= static_cast<uint8_t>(Upper(c));
    hash *= 16777619u;
  }
  return hash;
}

bool SameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i] && Upper(a[i]) != Upper(b[i])) return false;
  }
  return true;
}

std::string_view NameAt(const NameTable& table, uint32_t slot) {
  const size_t at = slot - 1;
  return std::string_view(table.Entries).substr(at + 2, static_cast<uint8_t>(table.Entries[at + 1]));
}

ListedKind KindAt(const NameTable& table, uint32_t slot) {
  return static_cast<ListedKind>(table.Entries[slot - 1]);
}

size_t Mask(const NameTable& table) {
  return table.Slots.size() - 1;
}

// The slot that holds this very spelling, or the table's size.
size_t SlotOf(const NameTable& table, std::string_view name) {
  if (table.Slots.empty()) return 0;
  for (size_t i = HashOf(name) & Mask(table);; i = (i + 1) & Mask(table)) {
    const uint32_t slot = table.Slots[i];
    if (slot == 0) return table.Slots.size();
    if (slot != RemovedSlot && NameAt(table, slot) == name) return i;
  }
}

// Into slot `i`, free or emptied.
void PlaceAt(NameTable& table, size_t i, std::string_view name, ListedKind kind) {
  const auto at = static_cast<uint32_t>(table.Entries.size());
  table.Entries.push_back(static_cast<char>(kind));
  table.Entries.push_back(static_cast<char>(name.size()));
  table.Entries.append(name);
  if (table.Slots[i] == 0) ++table.Used;
  table.Slots[i] = at + 1;
  ++table.Live;
}

void Place(NameTable& table, std::string_view name, ListedKind kind) {
  size_t i = HashOf(name) & Mask(table);
  while (table.Slots[i] != 0 && table.Slots[i] != RemovedSlot) i = (i + 1) & Mask(table);
  PlaceAt(table, i, name, kind);
}

// Made again from the names held, in a table of room for `room` of them.
void Rebuild(NameTable& table, size_t room) {
  NameTable old = std::move(table);
  ClearNames(table, room);
  for (const uint32_t slot : old.Slots) {
    if (slot != 0 && slot != RemovedSlot) Place(table, NameAt(old, slot), KindAt(old, slot));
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

void AddName(NameTable& table, std::string_view name, ListedKind kind) {
  if (name.size() > 255) return;
  // A directory that changes all the while (a node's work files) must not
  // grow the block without end.
  if (table.Slots.empty() || (table.Used + 1) * 4 > table.Slots.size() * 3 ||
      table.DeadBytes * 2 > table.Entries.size() + 4096) {
    Rebuild(table, 2 * (table.Live + 1));
  }
  // Looked for along its probe, the first emptied slot on the way kept for it.
  size_t free = table.Slots.size();
  for (size_t i = HashOf(name) & Mask(table);; i = (i + 1) & Mask(table)) {
    const uint32_t slot = table.Slots[i];
    if (slot == RemovedSlot) {
      if (free == table.Slots.size()) free = i;
      continue;
    }
    if (slot == 0) {
      PlaceAt(table, free == table.Slots.size() ? i : free, name, kind);
      return;
    }
    if (NameAt(table, slot) == name) {
      table.Entries[slot - 1] = static_cast<char>(kind);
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
  for (size_t i = HashOf(name) & Mask(table);; i = (i + 1) & Mask(table)) {
    const uint32_t slot = table.Slots[i];
    if (slot == 0) return found;
    if (slot == RemovedSlot) continue;
    const std::string_view held = NameAt(table, slot);
    if (!SameLetters(held, name)) continue;
    if (held == name) return {held, KindAt(table, slot)};
    if (found.Name.empty() || held < found.Name) found = {held, KindAt(table, slot)};
  }
}

}  // namespace quor
