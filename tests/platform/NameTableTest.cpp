// A directory's names as the board's file system finds them: the exact
// spelling first, else the first in byte order of those that differ only in
// case; names added and removed as the directory changes, against a plain
// model of the same directory.
#include "platform/NameTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace quor {
namespace {

std::string Capitals(std::string name) {
  for (char& c : name) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  return name;
}

// The names by their capitals, each set of spellings in byte order.
using Model = std::map<std::string, std::map<std::string, ListedKind>>;

// What the table must answer.
const std::pair<const std::string, ListedKind>* Expected(const Model& model, const std::string& name) {
  const auto spellings = model.find(Capitals(name));
  if (spellings == model.end() || spellings->second.empty()) return nullptr;
  const auto exact = spellings->second.find(name);
  return exact != spellings->second.end() ? &*exact : &*spellings->second.begin();
}

TEST(NameTable, FindsAsTheBoardsFileSystemDoesWhileNamesComeAndGo) {
  NameTable table;
  ClearNames(table);
  Model model;
  size_t held = 0;
  const auto add = [&](const std::string& name, ListedKind kind) {
    AddName(table, name, kind);
    held += model[Capitals(name)].insert_or_assign(name, kind).second ? 1 : 0;
  };
  const auto remove = [&](const std::string& name) {
    RemoveName(table, name);
    held -= model[Capitals(name)].erase(name);
  };
  const auto check = [&](const std::string& name) {
    SCOPED_TRACE(name);
    const FoundName found = FindName(table, name);
    const auto* expected = Expected(model, name);
    EXPECT_EQ(std::string(found.Name), expected != nullptr ? expected->first : "");
    if (expected != nullptr) {
      EXPECT_EQ(found.Kind, expected->second);
    }
  };

  // Spellings of one name, and names whose letters differ only outside
  // a..z (their case is no case).
  for (const char* name : {"General.Hdr", "GENERAL.HDR", "general.hdr", "GENERAL.DAT", "x\xe9.hdr", "X\xc9.HDR"}) {
    add(name, ListedKind::Regular);
  }
  // The exact spelling wins over one earlier in byte order.
  for (const char* name : {"GENERAL.HDR", "general.hdr", "General.Hdr", "General.hdr", "general.DAT", "X\xe9.HDR",
                           "x\xc9.hdr", "OTHER.HDR"}) {
    check(name);
  }
  // The first in byte order goes; the next takes its place.
  remove("GENERAL.HDR");
  remove("General.Hdr");
  check("General.hdr");
  remove("general.hdr");
  check("general.hdr");
  // A name that comes back as another kind (a pipe renamed over the file).
  add("GENERAL.DAT", ListedKind::Unknown);
  check("general.dat");

  // A name of every length up to two words and more, found in the other case.
  std::string word;
  for (int length = 1; length <= 17; ++length) {
    word.push_back(static_cast<char>('a' + length));
    add(word, ListedKind::Regular);
    check(Capitals(word));
  }

  // Many names, then most of them removed and others added: the table
  // grows and is made anew, and still answers for each.
  for (int i = 0; i < 5000; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, i % 2 == 0 ? "B%05d.HDR" : "b%05d.dat", i);
    add(name, i % 3 == 0 ? ListedKind::Other : ListedKind::Regular);
  }
  for (int i = 0; i < 5000; i += 3) {
    char name[16];
    std::snprintf(name, sizeof name, i % 2 == 0 ? "B%05d.HDR" : "b%05d.dat", i);
    remove(name);
  }
  for (int i = 0; i < 5000; i += 7) {
    char name[16];
    std::snprintf(name, sizeof name, "b%05d.hdr", i);
    add(name, ListedKind::Regular);
  }
  for (int i = 0; i < 5000; i += 1) {
    char name[16];
    std::snprintf(name, sizeof name, "B%05d.HDR", i);
    check(name);
    std::snprintf(name, sizeof name, "B%05d.DAT", i);
    check(name);
  }
  EXPECT_EQ(table.Live, held);
}

// A directory where a node makes and removes its work file all day: the
// table keeps to the names it holds.
TEST(NameTable, ANameMadeAndRemovedAgainAndAgainTakesNoMoreRoom) {
  NameTable table;
  ClearNames(table);
  for (int i = 0; i < 100; ++i) AddName(table, "B" + std::to_string(i) + ".HDR", ListedKind::Regular);
  const size_t held = table.Entries.size();
  for (int turn = 0; turn < 100000; ++turn) {
    AddName(table, "NODE" + std::to_string(turn % 2) + ".TMP", ListedKind::Unknown);
    RemoveName(table, "NODE" + std::to_string((turn + 1) % 2) + ".TMP");
  }
  EXPECT_LT(table.Entries.size(), held + 8192);
  EXPECT_LT(table.Slots.size(), 1024u);
  EXPECT_EQ(std::string(FindName(table, "node1.tmp").Name), "NODE1.TMP");
  EXPECT_EQ(std::string(FindName(table, "b99.hdr").Name), "B99.HDR");
  EXPECT_EQ(table.Live, 101u);
}

}  // namespace
}  // namespace quor
