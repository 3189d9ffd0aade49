// Makes the demo board that `make demo` reviews: quor-MakeDemoBoard ROOT
// writes a board stored with DOS paths (C:\RG\ with DATA and MSGS below) whose
// drive C: is ROOT, so that `quor ROOT/RG` finds it by inference. Several
// bases with colour codes in their names and texts, one that has never had a
// message, a long one, and unvalidated messages spread over them.
#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "support/BoardWriter.h"

namespace {

using quor::test::BaseSpec;
using quor::test::BoardSpec;
using quor::test::HeaderSpec;

// These are bits of StatusFlags, so a message can carry both: Unv | Pvt gives 4 + 64 = 68.
constexpr uint8_t Unv = 4;
constexpr uint8_t Pvt = 64;

// Builds one header from the parts that differ between the demo messages. The date fields are the
// same for all of them, so only their position in Headers puts messages in order.
HeaderSpec Message(std::string from, std::string to, std::string subject, uint8_t flags,
                   std::vector<std::string> lines) {
  HeaderSpec header;
  header.FromName = std::move(from);
  header.ToName = std::move(to);
  header.Subject = std::move(subject);
  header.StatusFlags = flags;
  header.PDate = 1493942400;
  header.Day = 5;
  header.ODate = "05/05/97  10:12a";
  header.Lines = std::move(lines);
  return header;
}

// Returns 47 lines: 5 of introduction, 40 numbered ones and 2 to close. The texts mix both kinds
// of colour code, a bar with two digits and a caret with one.
std::vector<std::string> LongText() {
  std::vector<std::string> lines = {
      "|11Welcome to the long base.|07",
      "",
      "This message runs over more than one page, so that Enter shows the next",
      "page and Esc leaves the text early.",
      ""};
  for (int i = 1; i <= 40; ++i) {
    lines.push_back("^" + std::to_string(i % 10) + "Line " + std::to_string(i) +
                    " of the long text, in caret colour " + std::to_string(i % 10) + ".");
  }
  lines.push_back("");
  lines.push_back("|14-- |10The End|07");
  return lines;
}

// Two of the five messages, the second and the fourth, are unvalidated; the fourth is private as
// well.
BaseSpec General() {
  BaseSpec base;
  base.Name = "|11General |15Chat";
  base.File = "GENERAL";
  base.Headers = {
      Message("Sysop", "All", "Welcome to the board", 0, {"|15Hello everybody!", "Read the rules first."}),
      Message("Mara Quill", "All", "First post!", Unv,
              {"|12Hi all|07, I'm new here.", "", "^3Glad to ^5join^3!", "|09-- Mara"}),
      Message("Old Timer", "Mara Quill", "Re: First post!", 0, {"Welcome, Mara."}),
      Message("Dex Farrow", "Sysop", "Door games?", Unv | Pvt,
              {"Any chance of |14Legend of the Red Dragon|07 here?", "", "Thanks, Dex"}),
      Message("Sysop", "Dex Farrow", "Re: Door games?", 0, {"Soon."}),
  };
  return base;
}

BaseSpec News() {
  BaseSpec base;
  base.Name = "^3Sysop ^5News";
  base.File = "NEWS";
  // Headers stays empty too, so the base is listed on the board without either of its message
  // files on disk.
  base.WriteHeaderFile = false;  // never had a message
  base.WriteTextFile = false;
  return base;
}

BaseSpec Long() {
  BaseSpec base;
  // The name shows "(120)" once the colour codes are taken out; keep it equal to the loop's bound
  // below.
  base.Name = "|12Long |14Base |08(|07120|08)";
  base.File = "LONG";
  for (int i = 1; i <= 120; ++i) {
    // The pending messages lie far apart, with validated runs of 6, 52 and 58 messages before them
    // and one validated message after the last.
    bool pending = i == 7 || i == 60 || i == 119;
    std::string subject = "Thread " + std::to_string(i);
    if (i == 60) {
      base.Headers.push_back(Message("Long Writer", "All", subject, Unv, LongText()));
    } else {
      // i % 9 + 1 runs through nine poster names: message 1 is from "Poster 2", message 8 from
      // "Poster 9" and message 9 from "Poster 1".
      base.Headers.push_back(Message("Poster " + std::to_string(i % 9 + 1), "All", subject,
                                     pending ? Unv : 0,
                                     {"|10Message " + std::to_string(i) + "|07 of the long base."}));
    }
  }
  return base;
}

// Only the second message is unvalidated, which brings the whole board to six: two in General,
// three in Long and this one.
BaseSpec Files() {
  BaseSpec base;
  base.Name = "|10Files |08& |13Programs";
  base.File = "FILES";
  base.Headers = {
      Message("Uploader", "All", "New in the file area", 0, {"See the |11new files|07 list."}),
      Message("Kit Baxter", "All", "Looking for PKZIP 2.04g", Unv,
              {"Does anyone have |15PKZIP 2.04g|07?", "^4Urgent^0!"}),
  };
  return base;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: quor-MakeDemoBoard ROOT\n");
    return 1;
  }
  std::string root = argv[1];
  mkdir(root.c_str(), 0755);

  BoardSpec layout;
  layout.PathForm = quor::test::StoredPathForm::Dos;
  layout.DosBoardDir = "C:\\RG\\";
  layout.Colours = {7, 15, 11, 14, 10, 12, 13, 9, 3, 143};
  layout.Bases = {General(), News(), Long(), Files()};
  // Its sysop log goes there, for quor --log to be tried.
  layout.LogsSubdir = "LOGS";
  quor::test::BoardPaths paths = quor::test::WriteBoard(root, layout);
  std::printf("demo board: quor %s\n", paths.BoardDir.c_str());
  return 0;
}
