// DOS paths on Linux: names found without regard to case, the exact
// spelling first; a directory's listing and its walk kept while the board's
// changes are still seen.
#include "platform/DosPaths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "platform/DosPathsFixture.h"
#include "platform/DosPathsLinux.h"

namespace quor {
namespace {

// Until the directory has stood unchanged for twice the settling time.
void WaitUntilSettled(const DrivesFixture& f, const std::string& rel, uint32_t settleMs) {
  struct stat info {};
  for (int turn = 0; turn < 500; ++turn) {
    ASSERT_EQ(stat(f.At(rel).c_str(), &info), 0);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const int64_t age = (now.tv_sec - info.st_ctim.tv_sec) * 1000000000LL + (now.tv_nsec - info.st_ctim.tv_nsec);
    if (age >= 2LL * settleMs * 1000000) return;
    timespec step{0, 5 * 1000 * 1000};
    nanosleep(&step, nullptr);
  }
}

TEST_F(DrivesFixture, FindsNamesWithoutCasePreferringTheExactOne) {
  Mkdir("Msgs");
  Touch("Msgs/General.Hdr");
  Touch("Msgs/GENERAL.DAT", "upper");
  Touch("Msgs/general.dat", "lower");
  struct Row {
    const char* asked;
    const char* found;
  };
  const Row rows[] = {
      {"MSGS/GENERAL.HDR", "Msgs/General.Hdr"},
      {"msgs\\general.hdr", "Msgs/General.Hdr"},
      {"Msgs/general.dat", "Msgs/general.dat"},
      {"Msgs/GENERAL.DAT", "Msgs/GENERAL.DAT"},
      {"Msgs/General.Dat", "Msgs/GENERAL.DAT"},  // no exact one: the first in byte order
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.asked);
    ResolvedPath resolved = ResolvePath(At(r.asked));
    EXPECT_EQ(resolved.IoResult, 0);
    EXPECT_TRUE(resolved.Exists);
    EXPECT_EQ(resolved.HostPath, At(r.found));
  }
}

// What another node does to the board, done by a process of its own.
void InAnotherProcess(const std::function<void()>& change) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    change();
    _exit(::testing::Test::HasFailure() ? 1 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// How a listing learns of the board's changes: the system tells of each
// (a local disk), or only the directory's times tell (a network file
// system, where a listing is believed once it has stood unchanged a while).
struct Following {
  const char* name;
  bool watched;
  uint32_t settleMs;  // 0: the default, so a fresh directory is never settled
};
const Following Followings[] = {
    {"told of every change", true, 0},
    {"by its times, changed just now", false, 0},
    {"by its times, settled before the change", false, 20},
};

void FollowAs(const Following& f) {
  ResetFiles();
  Paths.WatchListings = f.watched;
  if (f.settleMs != 0) Paths.ListingSettleMs = f.settleMs;
}

// The listing of a directory is kept for the run; a name it lacks, or one
// that has gone since, is still looked up as the directory holds it now.
TEST_F(DrivesFixture, KeptListingStillFindsWhatTheBoardChangesMeanwhile) {
  int n = 0;
  for (const Following& f : Followings) {
    SCOPED_TRACE(f.name);
    FollowAs(f);
    const std::string sub = "m" + std::to_string(n++);
    Mkdir(sub);
    Touch(sub + "/one.hdr");
    Touch(sub + "/gone.hdr");
    if (f.settleMs != 0) WaitUntilSettled(*this, sub, f.settleMs);
    EXPECT_EQ(ResolvePath(At(sub + "/ONE.HDR")).HostPath, At(sub + "/one.hdr"));
    EXPECT_TRUE(ResolvePath(At(sub + "/GONE.HDR")).Exists);
    EXPECT_FALSE(ResolvePath(At(sub + "/TWO.HDR")).Exists);

    // Another node makes the next base's header file, and removes one.
    InAnotherProcess([&] {
      Touch(sub + "/two.hdr");
      ASSERT_EQ(unlink(At(sub + "/gone.hdr").c_str()), 0);
    });
    ForgetKeptPaths();
    ResolvedPath two = ResolvePath(At(sub + "/TWO.HDR"));
    EXPECT_TRUE(two.Exists);
    EXPECT_EQ(two.HostPath, At(sub + "/two.hdr"));
    EXPECT_FALSE(ResolvePath(At(sub + "/GONE.HDR")).Exists);

    // A name that the kept listing has, spelled otherwise on disk now; and
    // a pipe renamed over a file the listing has as a regular one.
    InAnotherProcess([&] {
      ASSERT_EQ(std::rename(At(sub + "/one.hdr").c_str(), At(sub + "/One.Hdr").c_str()), 0);
      ASSERT_EQ(mkfifo(At(sub + "/pipe").c_str(), 0644), 0);
      ASSERT_EQ(std::rename(At(sub + "/pipe").c_str(), At(sub + "/two.hdr").c_str()), 0);
    });
    ForgetKeptPaths();
    EXPECT_EQ(ResolvePath(At(sub + "/ONE.HDR")).HostPath, At(sub + "/One.Hdr"));
    EXPECT_TRUE(ResolvePath(At(sub + "/ONE.HDR")).Regular);
    two = ResolvePath(At(sub + "/TWO.HDR"));
    EXPECT_TRUE(two.Exists);
    EXPECT_FALSE(two.Regular);
  }
}

// A listing that follows the system's news: when the directory it lists is
// renamed away and another put in its place, or more changes come than the
// system keeps news of, names are still found as the directory at the path
// holds them.
TEST_F(DrivesFixture, WatchedListingFollowsTheDirectoryAtItsPath) {
  struct Row {
    const char* name;
    void (*change)(const DrivesFixture&, const std::string& root);
  };
  const Row rows[] = {
      {"the directory renamed away, another made in its place",
       [](const DrivesFixture& f, const std::string& root) {
         ASSERT_EQ(std::rename(f.At(root + "/msgs").c_str(), f.At(root + "/old").c_str()), 0);
         f.Mkdir(root + "/msgs");
         f.Touch(root + "/msgs/general.hdr");
       }},
      {"another directory renamed over it",
       [](const DrivesFixture& f, const std::string& root) {
         f.Mkdir(root + "/new");
         f.Touch(root + "/new/general.hdr");
         ASSERT_EQ(unlink(f.At(root + "/msgs/other.hdr").c_str()), 0);
         ASSERT_EQ(std::rename(f.At(root + "/new").c_str(), f.At(root + "/msgs").c_str()), 0);
       }},
      {"more changes than the system keeps news of",
       [](const DrivesFixture& f, const std::string& root) {
         int most = 16384;
         if (std::FILE* limit = std::fopen("/proc/sys/fs/inotify/max_queued_events", "r")) {
           if (std::fscanf(limit, "%d", &most) != 1) most = 16384;
           std::fclose(limit);
         }
         for (int i = 0; i <= most; ++i) {
           if (i % 2 == 0) {
             f.Touch(root + "/msgs/n0");
           } else {
             ASSERT_EQ(unlink(f.At(root + "/msgs/n0").c_str()), 0);
           }
         }
         f.Touch(root + "/msgs/general.hdr");
       }},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetFiles();
    const std::string root = "w" + std::to_string(n++);
    Mkdir(root);
    Mkdir(root + "/msgs");
    Touch(root + "/msgs/other.hdr");
    const std::string asked = At(root + "/msgs/GENERAL.HDR");
    // The listing is read, and found to lack the name.
    EXPECT_FALSE(ResolvePath(asked).Exists);
    ASSERT_GE(PathCaches.Listings.at(At(root + "/msgs")).Watch, 0);
    InAnotherProcess([&] { r.change(*this, root); });
    const ResolvedPath after = ResolvePath(asked);
    EXPECT_TRUE(after.Exists);
    EXPECT_EQ(after.HostPath, At(root + "/msgs/general.hdr"));
  }
}

// A directory asked for name after name in the exact spelling (the
// message directory, once per base) is listed and watched where the system
// tells of its changes; what another node does in it is still seen: a file
// made since is found, and a pipe renamed over a file is no regular file.
TEST_F(DrivesFixture, ADirectoryAskedNameAfterNameIsListedAndStillFollowed) {
  Mkdir("msgs");
  for (int i = 0; i < 24; ++i) Touch("msgs/B" + std::to_string(i) + ".HDR");
  for (int i = 0; i < 24; ++i) {
    const ResolvedPath found = ResolvePath(At("msgs/B" + std::to_string(i) + ".HDR"));
    EXPECT_TRUE(found.Exists && found.Regular) << i;
  }
  const auto listed = PathCaches.Listings.find(At("msgs"));
  ASSERT_NE(listed, PathCaches.Listings.end());
  ASSERT_GE(listed->second.Watch, 0);

  InAnotherProcess([&] {
    Touch("msgs/NEW.HDR");
    ASSERT_EQ(mkfifo(At("msgs/pipe").c_str(), 0644), 0);
    ASSERT_EQ(std::rename(At("msgs/pipe").c_str(), At("msgs/B20.HDR").c_str()), 0);
    ASSERT_EQ(unlink(At("msgs/B21.HDR").c_str()), 0);
  });
  ForgetKeptPaths();
  const ResolvedPath made = ResolvePath(At("msgs/NEW.HDR"));
  EXPECT_TRUE(made.Exists && made.Regular);
  const ResolvedPath pipe = ResolvePath(At("msgs/B20.HDR"));
  EXPECT_TRUE(pipe.Exists);
  EXPECT_FALSE(pipe.Regular);
  EXPECT_FALSE(ResolvePath(At("msgs/B21.HDR")).Exists);
  EXPECT_TRUE(ResolvePath(At("msgs/B22.HDR")).Regular);
}

// Looks one after another may take the system's news once in a tick of its
// coarse clock; after a wait for another program, and once the news may no
// longer age, the next look takes it, in whatever tick.
TEST_F(DrivesFixture, NewsLetAgeIsTakenAfterAWaitAndOnceNoLongerLet) {
  struct Row {
    const char* name;
    void (*between)();
  };
  const Row rows[] = {
      {"after a wait", [] { NewsMayBeOld(); }},
      {"no longer let age", [] { LetNewsAge(false); }},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetFiles();
    const std::string root = "a" + std::to_string(n++);
    Mkdir(root);
    Mkdir(root + "/msgs");
    Touch(root + "/msgs/other.hdr");
    EXPECT_FALSE(ResolvePath(At(root + "/msgs/B0.HDR")).Exists);
    ASSERT_GE(PathCaches.Listings.at(At(root + "/msgs")).Watch, 0);
    // Again and again, so that most rounds fall within one tick.
    for (int i = 1; i <= 20; ++i) {
      SCOPED_TRACE(i);
      LetNewsAge(true);
      const std::string asked = At(root + "/msgs/B" + std::to_string(i) + ".HDR");
      EXPECT_FALSE(ResolvePath(asked).Exists);
      InAnotherProcess([&] { Touch(root + "/msgs/b" + std::to_string(i) + ".hdr"); });
      r.between();
      ForgetKeptPaths();
      EXPECT_TRUE(ResolvePath(asked).Exists);
    }
  }
  LetNewsAge(false);
}

// The directories above a base's files are walked once for the run; what
// the board does to them meanwhile is still seen at the next lookup.
TEST_F(DrivesFixture, DirectoryWalkedOnceStillFollowsTheBoardsChanges) {
  constexpr uint32_t SettleMs = 20;
  for (const bool watched : {true, false}) {
    SCOPED_TRACE(watched ? "told of every change" : "by its times");
  struct Row {
    const char* name;
    const char* before;  // the message directory's spelling on disk at the first lookup; "" for none
    void (*change)(const DrivesFixture&, const std::string& root);
    const char* foundIn;  // where the header file is found afterwards; "" for nowhere
    uint16_t ioResult;
  };
  const Row rows[] = {
      {"the directory removed", "MSGS",
       [](const DrivesFixture& f, const std::string& root) {
         ASSERT_EQ(unlink(f.At(root + "/MSGS/GENERAL.HDR").c_str()), 0);
         ASSERT_EQ(rmdir(f.At(root + "/MSGS").c_str()), 0);
       },
       "", IoPathNotFound},
      {"the directory replaced by a file", "MSGS",
       [](const DrivesFixture& f, const std::string& root) {
         ASSERT_EQ(unlink(f.At(root + "/MSGS/GENERAL.HDR").c_str()), 0);
         ASSERT_EQ(rmdir(f.At(root + "/MSGS").c_str()), 0);
         f.Touch(root + "/MSGS");
       },
       "", IoPathNotFound},
      {"the directory renamed to another case", "MSGS",
       [](const DrivesFixture& f, const std::string& root) {
         ASSERT_EQ(std::rename(f.At(root + "/MSGS").c_str(), f.At(root + "/Msgs").c_str()), 0);
       },
       "Msgs", IoOk},
      {"a directory made where there was none", "",
       [](const DrivesFixture& f, const std::string& root) {
         f.Mkdir(root + "/MSGS");
         f.Touch(root + "/MSGS/GENERAL.HDR");
       },
       "MSGS", IoOk},
      {"the spelling asked for made beside one in another case", "msgs",
       [](const DrivesFixture& f, const std::string& root) {
         f.Mkdir(root + "/MSGS");
         f.Touch(root + "/MSGS/GENERAL.HDR");
       },
       "MSGS", IoOk},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    ResetFiles();
    Paths.WatchListings = watched;
    Paths.ListingSettleMs = SettleMs;
    const std::string root = std::string(watched ? "w" : "t") + std::to_string(n++);
    Mkdir(root);
    if (*r.before != '\0') {
      Mkdir(root + "/" + r.before);
      Touch(root + "/" + r.before + "/GENERAL.HDR");
    }
    // A directory found in another case is kept only once its parent has
    // stood unchanged a while.
    WaitUntilSettled(*this, root, SettleMs);
    const std::string asked = At(root + "/MSGS/GENERAL.HDR");
    // Looked up as each base is: the directory walked once, then kept.
    for (int base = 0; base < 3; ++base) {
      ForgetKeptPaths();
      EXPECT_EQ(ResolvePath(asked).Exists, *r.before != '\0');
    }
    r.change(*this, root);
    ForgetKeptPaths();
    const ResolvedPath after = ResolvePath(asked);
    EXPECT_EQ(after.IoResult, r.ioResult);
    EXPECT_EQ(after.Exists, *r.foundIn != '\0');
    if (*r.foundIn != '\0') {
      EXPECT_EQ(after.HostPath, At(root + "/" + r.foundIn + "/GENERAL.HDR"));
    }
  }
  }
}

// A path found once leads to its file without a new lookup while the base
// is scanned, and afresh once the file has gone or the next base begins.
TEST_F(DrivesFixture, KeptPathLeadsToItsFileUntilForgotten) {
  Mkdir("MSGS");
  Touch("MSGS/general.hdr");
  const std::string asked = At("MSGS/GENERAL.HDR");
  EXPECT_EQ(ResolvePath(asked).HostPath, At("MSGS/general.hdr"));

  // An exact spelling made meanwhile is not taken during the same base...
  Touch("MSGS/GENERAL.HDR");
  EXPECT_EQ(ResolvePath(asked).HostPath, At("MSGS/general.hdr"));
  // ... but at the next one, and in the next run.
  ForgetKeptPaths();
  EXPECT_EQ(ResolvePath(asked).HostPath, asked);
  ASSERT_EQ(unlink(asked.c_str()), 0);
  EXPECT_EQ(ResolvePath(asked).HostPath, At("MSGS/general.hdr"));
  Touch("MSGS/GENERAL.HDR");
  ResetFiles();
  EXPECT_EQ(ResolvePath(asked).HostPath, asked);

  // The file gone: looked up again, and a missing one is not kept.
  ASSERT_EQ(unlink(asked.c_str()), 0);
  ASSERT_EQ(unlink(At("MSGS/general.hdr").c_str()), 0);
  ResolvedPath gone = ResolvePath(asked);
  EXPECT_EQ(gone.IoResult, 0);
  EXPECT_FALSE(gone.Exists);
  Touch("MSGS/General.hdr");
  EXPECT_EQ(ResolvePath(asked).HostPath, At("MSGS/General.hdr"));
}

}  // namespace
}  // namespace quor
