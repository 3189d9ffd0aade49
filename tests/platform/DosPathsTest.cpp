// DOS paths on any system: drive mapping and its inference, ".." kept
// inside a drive, find-first patterns.
#include "platform/DosPaths.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cctype>
#include <string>

#include "platform/DosPathsFixture.h"

namespace quor {
namespace {

std::string Folded(std::string path) {
  for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return path;
}

TEST(MatchesDosPattern, MatchesAsFindFirstDoes) {
  struct Row {
    const char* pattern;
    const char* name;
    bool matches;
  };
  const Row rows[] = {
      {"RENEGADE.DAT", "RENEGADE.DAT", true},
      {"RENEGADE.DAT", "renegade.dat", true},
      {"RENEGADE.DAT", "RENEGADE.DA", false},
      {"*.DAT", "SCHEME.DAT", true},
      {"*.DAT", "SCHEME.HDR", false},
      {"*.*", "README", true},
      {"*.*", "SCHEME.DAT", true},
      {"*", "README", true},
      {"*", "SCHEME.DAT", false},  // no extension in the pattern: none in the name
      {"R*.D*", "RENEGADE.DAT", true},
      {"RENEGAD?.DAT", "RENEGADE.DAT", true},
      {"RENEGAD?.DAT", "RENEGAD.DAT", true},  // ? also matches the end of a part
      {"RENEGADE.DA?", "RENEGADE.DA", true},
      {"?ENEGADE.DAT", "ENEGADE.DAT", false},
      {"RENE*X.DAT", "RENEGADE.DAT", true},  // nothing after * in a part counts
      {"GENERAL.HDR", "GENERAL.DAT", false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.pattern) + " / " + r.name);
    EXPECT_EQ(MatchesDosPattern(r.pattern, r.name), r.matches);
  }
}

TEST_F(DrivesFixture, MissingPartsAndUnmappedDrives) {
  Mkdir("RG");
  Touch("RG/RENEGADE.DAT");
  setenv("QUOR_DRIVE_C", dir.Path.c_str(), 1);
  ResetFiles();
  struct Row {
    const char* path;
    uint16_t ioResult;
    bool exists;
    const char* hostPath;  // below the temporary directory; null: not checked
  };
  const Row rows[] = {
      {"C:\\RG\\RENEGADE.DAT", 0, true, "RG/RENEGADE.DAT"},
      {"c:\\rg\\renegade.dat", 0, true, "RG/RENEGADE.DAT"},
      {"C:/RG/RENEGADE.DAT", 0, true, "RG/RENEGADE.DAT"},
      {"C:\\RG\\SCHEME.DAT", 0, false, "RG/SCHEME.DAT"},
      {"C:\\RG\\DATA\\SCHEME.DAT", IoPathNotFound, false, nullptr},
      {"C:\\RG\\RENEGADE.DAT\\X", IoPathNotFound, false, nullptr},  // a file on the way
      {"C:\\", 0, true, nullptr},
      // ".." never climbs above the drive's root.
      {"C:\\..\\..\\RG\\RENEGADE.DAT", 0, true, "RG/RENEGADE.DAT"},
      {"C:\\RG\\..\\..\\..\\RG\\.\\RENEGADE.DAT", 0, true, "RG/RENEGADE.DAT"},
      {"Q:\\RG\\RENEGADE.DAT", IoInvalidDrive, false, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.path);
    ResolvedPath resolved = ResolvePath(r.path);
    EXPECT_EQ(resolved.IoResult, r.ioResult);
    EXPECT_EQ(resolved.Exists, r.exists);
    // The spelling on disk is the Linux half's to find (a Windows file
    // system finds it itself): letters are compared without case.
    if (r.hostPath != nullptr) {
      EXPECT_EQ(Folded(resolved.HostPath), Folded(At(r.hostPath)));
    }
    // The drive travels with the result, for the one who tells of it.
    EXPECT_EQ(resolved.Drive, r.path[0] == 'Q' ? 'Q' : 'C');
  }
  // A stored name with a NUL in it names nothing, not the part before the NUL.
  using namespace std::string_literals;
  EXPECT_FALSE(ResolvePath("C:\\RG\\RENEGADE.DAT\0.BAK"s).Exists);
  EXPECT_EQ(ResolvePath("C:\\RG\0X\\RENEGADE.DAT"s).IoResult, IoPathNotFound);
  // The same directory on a drive mapped anew (the start tries each place
  // the board may lie) leads below the drive's new root.
  Mkdir("OTHER");
  Mkdir("OTHER/RG");
  Touch("OTHER/RG/SCHEME.DAT");
  EXPECT_FALSE(ResolvePath("C:\\RG\\SCHEME.DAT").Exists);
  MapDrive('C', At("OTHER"));
  const ResolvedPath moved = ResolvePath("C:\\RG\\SCHEME.DAT");
  EXPECT_TRUE(moved.Exists);
  EXPECT_EQ(Folded(moved.HostPath), Folded(At("OTHER/RG/SCHEME.DAT")));
}

TEST_F(DrivesFixture, InfersTheDriveFromTheBoardDirectory) {
  struct Row {
    const char* name;
    const char* boardDir;
    const char* stored;
    const char* root;  // empty: none can be inferred
  };
  const Row rows[] = {
      {"board below the root", "/srv/dos/RG", "C:\\RG\\DATA\\", "/srv/dos"},
      {"letters without case", "/srv/dos/rg/", "c:\\RG\\MSGS\\", "/srv/dos"},
      {"the longest tail", "/srv/RG/RG", "C:\\RG\\RG\\DATA\\", "/srv"},
      {"a deeper board", "/home/sysop/dosemu/BBS/RG", "C:\\BBS\\RG\\DATA\\", "/home/sysop/dosemu"},
      {"no common part", "/srv/boards/node1", "C:\\RG\\DATA\\", ""},
      {"a host path", "/srv/dos/RG", "/srv/dos/RG/DATA/", ""},
      {"relative on its drive", "/srv/dos/RG", "C:RG\\DATA\\", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(InferredDriveRoot(r.boardDir, r.stored), r.root);
  }
}

}  // namespace
}  // namespace quor
