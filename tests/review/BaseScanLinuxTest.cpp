// The whole review in-process with Linux's file calls replaced: the disk,
// the kernel or a signal failing one step of reading or writing a header.
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Quor.h"
#include "hostdata/HeaderBlocks.h"
#include "platform/SharedFilesLinux.h"
#include "review/ReviewState.h"
#include "support/BoardWriter.h"
#include "support/ReviewFixturesLinux.h"
#include "support/ScreenText.h"

namespace quor::test {
namespace {

// The calls a test hands the run: each fails where the case says.
struct Injection {
  int ReadFailsAt = 0;  // the scan's n-th read (a block, or one record) fails (from 1); 0: none
  bool RereadFails = false;  // the read of the record under the write's lock
  // Under the write's lock another message stands where the offered one
  // was, and the search for it then fails.
  bool SearchFails = false;
  bool WriteFails = false;
  bool SyncFails = false;
  bool CloseOfWrittenFails = false;
  bool NoOfdLocks = false;  // the kernel knows no open-file-description locks
  bool NoLocks = false;     // the system offers no locks at all
  int LockErrno = 0;        // every lock request fails so (EINTR: interrupted without end)
  int Reads = 0;
  bool UnderLock = false;  // between the write-back's lock and its unlock
  bool Locked = false;     // the write-back has taken its lock once
  bool Wrote = false;
  int ClassicLocks = 0;
  int Writes = 0;
  // Another node writes the base again in reverse order (quor-BoardPeer
  // reverse) right after the scan's n-th read of the header file (from 1).
  int ReverseAfterRead = 0;
  std::string ReversedFile{};
};
Injection Inject;

// A read of the header file's records: a block (it ends where a block of
// the file does) or whole records.
bool HeaderRead(size_t count, off_t offset) {
  return count % HeaderBytes == 0 || (static_cast<size_t>(offset) + count) % HeaderBlockBytes == 0;
}

ssize_t InjectedPread(int fd, void* buffer, size_t count, off_t offset) {
  if (Inject.Locked && Inject.SearchFails) {
    if (count != HeaderBytes) {
      errno = EIO;
      return -1;
    }
    const ssize_t got = pread(fd, buffer, count, offset);
    // The subject of another message.
    if (got == static_cast<ssize_t>(count)) static_cast<uint8_t*>(buffer)[261] ^= 0x5A;
    return got;
  }
  if (Inject.UnderLock ? Inject.RereadFails : HeaderRead(count, offset) && ++Inject.Reads == Inject.ReadFailsAt) {
    errno = EIO;
    return -1;
  }
  const ssize_t got = pread(fd, buffer, count, offset);
  if (Inject.ReverseAfterRead != 0 && Inject.Reads == Inject.ReverseAfterRead) {
    Inject.ReverseAfterRead = 0;
    if (RunTool("BoardPeer", {"reverse", Inject.ReversedFile}) != 0) {
      errno = EIO;
      return -1;
    }
  }
  return got;
}

ssize_t InjectedPwrite(int fd, const void* data, size_t count, off_t offset) {
  ++Inject.Writes;
  if (Inject.WriteFails) {
    errno = EIO;
    return -1;
  }
  Inject.Wrote = true;
  return pwrite(fd, data, count, offset);
}

int InjectedSync(int fd) {
  if (Inject.SyncFails) {
    errno = EIO;
    return -1;
  }
  return fdatasync(fd);
}

int InjectedClose(int fd) {
  const int result = close(fd);
  if (Inject.CloseOfWrittenFails && Inject.Wrote) {
    Inject.Wrote = false;
    errno = EIO;
    return -1;
  }
  return result;
}

int InjectedLock(int fd, int command, struct flock* lock) {
  const bool setting = command == F_OFD_SETLK || command == F_SETLK;
  if (Inject.NoLocks && setting) {
    errno = ENOLCK;
    return -1;
  }
  if (Inject.LockErrno != 0 && setting && lock->l_type == F_WRLCK) {
    errno = Inject.LockErrno;
    return -1;
  }
  if (Inject.NoOfdLocks && (command == F_OFD_SETLK || command == F_OFD_GETLK)) {
    errno = EINVAL;
    return -1;
  }
  if (command == F_SETLK) ++Inject.ClassicLocks;
  const int result = fcntl(fd, command, lock);
  if (setting && result == 0) Inject.UnderLock = lock->l_type == F_WRLCK;
  Inject.Locked = Inject.Locked || Inject.UnderLock;
  return result;
}

const FileSystemCalls InjectedCalls{.Open = LinuxFileCalls().Open,
                                    .Pread = InjectedPread,
                                    .Pwrite = InjectedPwrite,
                                    .Fdatasync = InjectedSync,
                                    .Close = InjectedClose,
                                    .Lock = InjectedLock,
                                    .Create = LinuxFileCalls().Create,
                                    .Write = LinuxFileCalls().Write};

RunOptions InjectedRun(std::string_view keys, uint32_t lockWaitMs = DefaultLockWaitMs) {
  RunOptions options = HeadlessRun(keys, lockWaitMs);
  options.Calls = &InjectedCalls;
  return options;
}

// Every failing step of reading and writing a header stops the review with
// its lines, and nothing is reported as done that was not; the classic lock
// stands in where the kernel has no open-file-description locks.
TEST(BaseScanLinuxTest, FailingFileStepsAreTold) {
  struct Case {
    const char* Name;
    Injection Fault;
    const char* Keys;
    int Exit;
    const char* Verb;  // row 5's "unable to ..."; null: no failure
    int Errno;         // row 7 gives the system's words for it
    uint8_t First;     // byte 257 of the first record afterwards
    int Validated;     // the closing count
    const char* Lead = "";  // row 7 before the system's words
  };
  const Case cases[] = {
      {"a header read fails", {.ReadFailsAt = 1}, "", 5, "read", EIO, 4, 0},
      {"the read of a header about to be offered fails", {.ReadFailsAt = 2}, "", 5, "read", EIO, 4, 0},
      {"the read under the lock fails", {.RereadFails = true}, "VC", 5, "update", EIO, 4, 0},
      {"the search for a message moved meanwhile fails", {.SearchFails = true}, "VC", 5, "update", EIO, 4, 0},
      {"the write fails", {.WriteFails = true}, "VC", 5, "update", EIO, 4, 0},
      // The byte reached the file, and every node reads it: counted, and
      // told as not known to be on the disk.
      {"fdatasync fails", {.SyncFails = true}, "VC", 5, "update", EIO, 0, 1, "written, not confirmed on disk: "},
      {"the close of the written file fails", {.CloseOfWrittenFails = true}, "VC", 5, "update", EIO, 0, 1},
      {"no locks at all", {.NoLocks = true}, "VC", 1, "update", ENOLCK, 4, 0},
      // Not "no locks": exit code 1 says that, and this is another fault.
      {"an I/O error on the lock", {.LockErrno = EIO}, "VC", 5, "update", EIO, 4, 0},
      {"the lock interrupted without end", {.LockErrno = EINTR}, "VC", 5, "update", EINTR, 4, 0},
      {"no open-file-description locks", {.NoOfdLocks = true}, "VCC", 0, nullptr, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const OneBaseBoard board({Header("a", 4), Header("b", 4)});
    const BoardPaths& paths = board.Paths;
    const Snapshot& before = board.Before;
    Inject = c.Fault;

    EXPECT_EQ(RunQuor({paths.BoardDir}, InjectedRun(c.Keys)), c.Exit);
    ExpectFiles(before, {{paths.HeaderFiles[0], WithBytes(before.Bytes[3], {{StatusAt, c.First}})}});
    EXPECT_NE(RowText(10).find("validated " + std::to_string(c.Validated) + ","), std::string::npos) << RowText(10);
    if (c.Verb == nullptr) {
      EXPECT_EQ(Trimmed(RowText(5)), "");
      EXPECT_GT(Inject.ClassicLocks, 0);
      continue;
    }
    const std::string path = BuiltHeaderPath(paths, "ONE");
    EXPECT_EQ(Trimmed(RowText(5)), "Review stopped: unable to " + std::string(c.Verb) + " " + path);
    EXPECT_EQ(Trimmed(RowText(6)), "Error number: " + std::to_string(c.Exit));
    EXPECT_EQ(Trimmed(RowText(7)), RowWithPath(c.Lead + std::string(strerror(c.Errno)) + ": ", paths.HeaderFiles[0]));
    EXPECT_TRUE(RowAttrIs(7, 1, 10, 7));
  }
  Inject = {};
}

// A record that another process holds locked is not offered while the lock
// lasts; once it goes, the record is read again and offered. A failure of
// that read stops the review rather than passing the header by.
TEST(BaseScanLinuxTest, LockedRecordIsReadAgainOnceReleased) {
  struct Case {
    const char* Name;
    Injection Fault;
    const char* Keys;
    int Exit;
    uint32_t WaitMs = DefaultLockWaitMs;
  };
  const Case cases[] = {
      {"offered once released", {}, "VCC", 0},
      {"the read after the wait fails", {.ReadFailsAt = 2}, "", 5},
      // The wait lasts its whole time: a lock let go near its end still
      // has the message offered.
      {"released late in the wait", {}, "VCC", 0, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const OneBaseBoard board({Header("a", 4), Header("b", 4)});
    const BoardPaths& paths = board.Paths;
    const Snapshot& before = board.Before;

    Peer peer;
    ASSERT_TRUE(HoldLock(peer, {"lock", paths.HeaderFiles[0], "0", c.WaitMs == DefaultLockWaitMs ? "300" : "700"}));
    Inject = c.Fault;
    EXPECT_EQ(RunQuor({paths.BoardDir}, InjectedRun(c.Keys, c.WaitMs)), c.Exit);
    Inject = {};
    EXPECT_EQ(peer.Line(), "held 4");
    EXPECT_EQ(peer.Wait(), 0);
    if (c.Exit == 0) {
      ExpectFiles(before, {{paths.HeaderFiles[0], WithBytes(before.Bytes[3], {{StatusAt, 0}})}});
    } else {
      ExpectFiles(before);
      EXPECT_EQ(Trimmed(RowText(5)), "Review stopped: unable to read " + BuiltHeaderPath(paths, "ONE"));
    }
  }
}

// Nothing toggled in the menu: the header file is not written, not even
// locked, and the scan goes on.
TEST(BaseScanLinuxTest, NothingToggledTakesNoLockAndWritesNothing) {
  const char* scripts[] = {"CC", "VVCC", "DDCC", "VDDVCC"};
  for (const char* keys : scripts) {
    SCOPED_TRACE(keys);
    const OneBaseBoard board({Header("a", 4), Header("b", 4)});
    const BoardPaths& paths = board.Paths;
    const Snapshot& before = board.Before;
    Inject = {.NoOfdLocks = true};
    EXPECT_EQ(RunQuor({paths.BoardDir}, InjectedRun(keys)), 0);
    EXPECT_EQ(Inject.ClassicLocks, 0);
    EXPECT_EQ(Inject.Writes, 0);
    Inject = {};
    ExpectFiles(before);
  }
}

// A base whose decisions can't be saved is told at its first offer, before
// any key; the message is still shown, and a decision then stops the review.
TEST(BaseScanLinuxTest, UnwritableBaseIsToldAtTheFirstOffer) {
  struct Case {
    const char* Name;
    int Errno;
    const char* Words;
    const char* Keys;
    int Exit;  // 255: the script ended at the first menu
  };
  const Case cases[] = {
      {"another user's files, before any key", EACCES, "access denied", "", 255},
      {"a read-only mount, before any key", EROFS, "read-only file system", "", 255},
      {"a read-only mount, the decision made", EROFS, "read-only file system", "VC", 5},
      {"left with C, the next one offered", EACCES, "access denied", "C", 255},
  };
  FileSystemCalls calls = LinuxFileCalls();
  calls.Open = OpenRefusingUpdate;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const OneBaseBoard board({Header("first", 4), Header("second", 4)});
    const BoardPaths& paths = board.Paths;
    const Snapshot& before = board.Before;
    RefusedUpdateErrno = c.Errno;
    RunOptions options = HeadlessRun(c.Keys);
    options.Calls = &calls;

    EXPECT_EQ(RunQuor({paths.BoardDir}, options), c.Exit);
    ExpectFiles(before);
    if (c.Exit == 255) {
      const std::string note =
          RowWithPath("Decisions can't be saved: " + std::string(c.Words) + ": ", paths.HeaderFiles[0]);
      EXPECT_EQ(Trimmed(RowText(8)), note);
      EXPECT_TRUE(RowAttrIs(8, 1, static_cast<int>(note.size()), 14));
      EXPECT_NE(RowText(3).find(*c.Keys == 0 ? "first" : "second"), std::string::npos) << RowText(3);
    } else {
      EXPECT_EQ(Trimmed(RowText(5)), "Review stopped: unable to update " + BuiltHeaderPath(paths, "ONE"));
      EXPECT_EQ(Trimmed(RowText(7)), RowWithPath(std::string(c.Words) + ": ", paths.HeaderFiles[0]));
      EXPECT_EQ(Trimmed(RowText(10)), "Offered 1, validated 0, deleted 0.");
    }
  }
}

// Calls a signal interrupts before they do anything, as many times as told.
struct Interruptions {
  int Locks = 0;     // F_OFD_SETLK
  int LockTests = 0; // F_OFD_GETLK
  int Writes = 0;
  int Syncs = 0;
  int ClosesAfterSync = 0;  // the close reports EINTR once it has let go
  bool Synced = false;
};
Interruptions Interrupt;

bool Interrupted(int& left) {
  if (left == 0) return false;
  --left;
  errno = EINTR;
  return true;
}

int InterruptedLock(int fd, int command, struct flock* lock) {
  if (command == F_OFD_SETLK && lock->l_type == F_WRLCK && Interrupted(Interrupt.Locks)) return -1;
  if (command == F_OFD_GETLK && Interrupted(Interrupt.LockTests)) return -1;
  return fcntl(fd, command, lock);
}
ssize_t InterruptedPwrite(int fd, const void* data, size_t count, off_t offset) {
  return Interrupted(Interrupt.Writes) ? -1 : pwrite(fd, data, count, offset);
}
int InterruptedSync(int fd) {
  if (Interrupted(Interrupt.Syncs)) return -1;
  Interrupt.Synced = true;
  return fdatasync(fd);
}
int InterruptedClose(int fd) {
  const int result = close(fd);
  if (Interrupt.Synced && Interrupted(Interrupt.ClosesAfterSync)) return -1;
  return result;
}
const FileSystemCalls InterruptingCalls{.Open = LinuxFileCalls().Open,
                                        .Pread = LinuxFileCalls().Pread,
                                        .Pwrite = InterruptedPwrite,
                                        .Fdatasync = InterruptedSync,
                                        .Close = InterruptedClose,
                                        .Lock = InterruptedLock,
                                        .Create = LinuxFileCalls().Create,
                                        .Write = LinuxFileCalls().Write};

// A signal (or a network file system) interrupting a call is no failure:
// the call is made again, and the decision lands as if nothing had come.
TEST(BaseScanLinuxTest, InterruptedCallsAreMadeAgain) {
  struct Case {
    const char* Name;
    Interruptions Signal;
  };
  const Case cases[] = {
      {"the lock request", {.Locks = 3}},
      {"the test for another program's lock", {.LockTests = 3}},
      {"the write", {.Writes = 2}},
      {"the sync", {.Syncs = 2}},
      {"the close after the sync", {.ClosesAfterSync = 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    const OneBaseBoard board({Header("a", 4), Header("b", 4)});
    const BoardPaths& paths = board.Paths;
    const Snapshot& before = board.Before;
    Interrupt = c.Signal;
    RunOptions options = HeadlessRun("VCC");
    options.Calls = &InterruptingCalls;

    EXPECT_EQ(RunQuor({paths.BoardDir}, options), 0);
    ExpectFiles(before, {{paths.HeaderFiles[0], WithBytes(before.Bytes[3], {{StatusAt, 0}})}});
    EXPECT_EQ(Trimmed(RowText(10)), "Offered 2, validated 1, deleted 0.");
    EXPECT_EQ(Trimmed(RowText(5)), "");
  }
  Interrupt = {};
}

// Every lock request the run makes: what, where and how long.
struct LockCall {
  short Type;
  off_t Start;
  off_t Length;
  bool operator==(const LockCall&) const = default;
};
std::vector<LockCall> LockCalls;

int SpiedLock(int fd, int command, struct flock* lock) {
  if (command == F_OFD_SETLK || command == F_SETLK) LockCalls.push_back({lock->l_type, lock->l_start, lock->l_len});
  return fcntl(fd, command, lock);
}

// The write-back locks exactly the record it rewrites, its 326 bytes from
// the record's first byte, and lets go of the same range; nothing toggled,
// nothing locked.
TEST(BaseScanLinuxTest, EachLockIsTheRecordsOwn326Bytes) {
  const OneBaseBoard board({Header("a", 4), Header("seen", 0), Header("c", 4), Header("d", 4)});
  const BoardPaths& paths = board.Paths;
  const Snapshot& before = board.Before;
  FileSystemCalls calls = LinuxFileCalls();
  calls.Lock = SpiedLock;
  LockCalls.clear();
  RunOptions options = HeadlessRun("VCDCVVC");
  options.Calls = &calls;

  EXPECT_EQ(RunQuor({paths.BoardDir}, options), 0);
  const std::vector<LockCall> expected = {
      {F_WRLCK, 0, 326}, {F_UNLCK, 0, 326}, {F_WRLCK, 652, 326}, {F_UNLCK, 652, 326}};
  EXPECT_EQ(LockCalls, expected);
  ExpectFiles(before, {{paths.HeaderFiles[0], WithBytes(before.Bytes[3], {{StatusAt, 0}, {652 + StatusAt, 5}})}});
  EXPECT_EQ(Trimmed(RowText(10)), "Offered 3, validated 1, deleted 1.");
}

// The board's upkeep run by a second process in the moment between the
// write's checks under the lock and its write: once, at the first byte
// written.
std::vector<std::string> UpkeepAtTheWrite;
ssize_t WriteAfterUpkeep(int fd, const void* data, size_t count, off_t offset) {
  if (!UpkeepAtTheWrite.empty()) {
    std::vector<std::string> command;
    command.swap(UpkeepAtTheWrite);
    if (RunTool("BoardPeer", command) != 0) {
      errno = EIO;
      return -1;
    }
  }
  return pwrite(fd, data, count, offset);
}

// The path looked at once more after the write: the board copied the base
// meanwhile, so the decision goes to the message in the new file too.
TEST(BaseScanLinuxTest, BaseCopiedDuringTheWriteGetsTheDecisionToo) {
  struct Case {
    const char* Name;
    std::vector<std::string> Upkeep;  // HDR and DAT stand for the base's files
    long DecidedAt;                   // the record of the new file that takes it
    const char* Note;                 // row 8 at the next offer
  };
  const Case cases[] = {
      {"a copy renamed over it", {"copy", "HDR"}, 1, ""},
      {"the board's pack", {"pack", "HDR", "DAT"}, 0,
       "Message 2 changed on the board meanwhile: decision applied to message 1"},
  };
  FileSystemCalls calls = LinuxFileCalls();
  calls.Pwrite = WriteAfterUpkeep;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    BoardSpec layout;
    layout.Bases = {Base("One", "ONE", {Header("gone", StatusDel), Header("mine", StatusUnv),
                                        Header("theirs", StatusUnv)})};
    BoardPaths paths = WriteBoard(dir.Path, layout);
    UpkeepAtTheWrite.clear();
    for (const std::string& word : c.Upkeep) {
      UpkeepAtTheWrite.push_back(word == "HDR" ? paths.HeaderFiles[0] : word == "DAT" ? paths.TextFiles[0] : word);
    }
    const auto offered = MakeHeader(Header("mine", StatusUnv));
    // The script ends at the next offer, with row 8 as it was told there.
    RunOptions options = HeadlessRun("VC");
    options.Calls = &calls;

    EXPECT_EQ(RunQuor({paths.BoardDir}, options), 255);
    EXPECT_NE(RowText(3).find("theirs"), std::string::npos) << RowText(3);
    EXPECT_EQ(Trimmed(RowText(8)), c.Note);
    const auto now = ReadFileBytes(paths.HeaderFiles[0]);
    ASSERT_GE(now.size(), static_cast<size_t>(c.DecidedAt + 1) * HeaderBytes);
    EXPECT_EQ(now[c.DecidedAt * HeaderBytes + StatusAt], 0);
    // The record is the offered message: its subject.
    const auto decided = now.begin() + c.DecidedAt * static_cast<long>(HeaderBytes);
    EXPECT_TRUE(std::equal(offered.begin() + 260, offered.begin() + 270, decided + 260));
  }
}

ssize_t WriteNothing(int, const void*, size_t, off_t) {
  return 0;
}

// A write the system takes none of is a failure at once, told as one: the
// review ends in moments, without spinning while it holds the record's lock.
// Run in a child process, so that a loop would fail the test rather than
// hang it.
TEST(BaseScanLinuxTest, AWriteThatTakesNothingEndsTheReview) {
  const OneBaseBoard board({Header("a", 4)});
  const BoardPaths& paths = board.Paths;
  const Snapshot& before = board.Before;
  int rows[2];
  ASSERT_EQ(pipe(rows), 0);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FileSystemCalls calls = LinuxFileCalls();
    calls.Pwrite = WriteNothing;
    RunOptions options = HeadlessRun("VC");
    options.Calls = &calls;
    const int code = RunQuor({paths.BoardDir}, options);
    const std::string told = Trimmed(RowText(5)) + "\n" + Trimmed(RowText(7)) + "\n";
    if (write(rows[1], told.data(), told.size()) < 0) _exit(99);
    _exit(code);
  }
  close(rows[1]);
  int status = 0;
  rusage usage{};
  bool ended = false;
  for (int waited = 0; waited < 10000 && !ended; waited += 10) {
    ended = wait4(child, &status, WNOHANG, &usage) == child;
    if (!ended) poll(nullptr, 0, 10);
  }
  if (!ended) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
  }
  ASSERT_TRUE(ended) << "the review was still running after ten seconds";
  std::string told(512, '\0');
  const ssize_t n = read(rows[0], told.data(), told.size());
  close(rows[0]);
  told.resize(n > 0 ? static_cast<size_t>(n) : 0);

  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == IoWriteFailed);
  const double cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                            static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
  EXPECT_LT(cpuSeconds, 1.0);
  EXPECT_EQ(told, "Review stopped: unable to update " + BuiltHeaderPath(paths, "ONE") + "\n" +
                      RowWithPath("nothing could be written: ", paths.HeaderFiles[0]) + "\n");
  ExpectFiles(before);
}

TEST(BaseScanTest, RecordLockedPastTheWaitIsSkipped) {
  const char* kinds[] = {"ofd", "classic"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    const OneBaseBoard board({Header("a", 4), Header("b", 4), Header("c", 4)});
    const BoardPaths& paths = board.Paths;
    const Snapshot& before = board.Before;

    Peer peer;
    ASSERT_TRUE(HoldLock(peer, {"lock", paths.HeaderFiles[0], "1", "-1", kind}));
    // The second record is never offered: the keys serve the first and third.
    EXPECT_EQ(RunBoard(paths, "CVC", 200), 0);
    peer.LetGo();
    EXPECT_EQ(peer.Line(), "held 4");
    ExpectFiles(before, {{paths.HeaderFiles[0], WithBytes(before.Bytes[3], {{652 + StatusAt, 0}})}});
    EXPECT_EQ(Trimmed(RowText(10)), "Offered 2, validated 1, deleted 0.");
    EXPECT_EQ(Trimmed(RowText(11)), "Skipped 1 locked by another program.");
    EXPECT_TRUE(RowAttrIs(11, 1, 36, 12));
  }
}

// A lock over the whole file holds every record: none is offered, and the
// closing screen says how many were passed over.
TEST(BaseScanTest, WholeFileLockedIsToldAsSkipped) {
  const OneBaseBoard board({Header("a", 4), Header("seen", 0), Header("c", 4)});
  const BoardPaths& paths = board.Paths;
  const Snapshot& before = board.Before;

  Peer peer;
  ASSERT_TRUE(HoldLock(peer, {"lock", paths.HeaderFiles[0], "-1", "-1"}));
  // An offer would run out of keys and end in 255.
  EXPECT_EQ(RunBoard(paths, "", 100), 0);
  peer.LetGo();
  EXPECT_EQ(peer.Line(), "held 4");
  ExpectFiles(before);
  EXPECT_EQ(Trimmed(RowText(10)), "Offered 0, validated 0, deleted 0.");
  EXPECT_EQ(Trimmed(RowText(11)), "Skipped 2 locked by another program.");
}

// What a user without rights meets, run as one (root is refused nothing):
// each is said as it is, with its path, never as missing or as nothing
// waiting.
TEST(BaseScanLinuxTest, WhatThisUserMayNotDoIsSaidAsItIs) {
  struct Case {
    const char* Name;
    void (*Deny)(const BoardPaths& paths);
    const char* Keys;
    int Exit;
    const char* Row5;  // after "Review stopped: unable to "
    const char* Row7;  // the reason, before the Linux path
    bool MessageDir;   // row 7 names the directory's file, else the header file
  };
  const Case cases[] = {
      {"a header file that can't be opened for writing",
       [](const BoardPaths& p) { chmod(p.HeaderFiles[0].c_str(), 0444); }, "VC", 5, "update ", "access denied: ",
       false},
      {"a message directory this user can't enter", [](const BoardPaths& p) { chmod(p.MsgDir.c_str(), 0700); }, "",
       5, "read ", "access denied: ", true},
      {"a named pipe at the header file's path",
       [](const BoardPaths& p) {
         unlink(p.HeaderFiles[0].c_str());
         mkfifo(p.HeaderFiles[0].c_str(), 0644);
       },
       "", 5, "read ", "not a regular file: ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    BoardSpec layout;
    layout.Bases = {Base("One", "ONE", {Header("a", 4), Header("b", 4)})};
    BoardPaths paths = WriteBoard(dir.Path, layout);
    OpenToEveryone(dir.Path);
    c.Deny(paths);
    std::string rows;
    const int code = AsUserWithoutRights(
        [&](std::string& said) {
          const int exit = RunBoard(paths, c.Keys);
          said = Trimmed(RowText(5)) + "\n" + Trimmed(RowText(7)) + "\n" + Trimmed(RowText(10));
          return exit;
        },
        rows);
    ASSERT_NE(code, -1) << "no user without rights could be had: " << strerror(errno);
    EXPECT_EQ(code, c.Exit);
    const std::string file = c.MessageDir ? paths.MsgDir + "ONE.HDR" : paths.HeaderFiles[0];
    EXPECT_EQ(rows, "Review stopped: unable to " + std::string(c.Row5) + BuiltHeaderPath(paths, "ONE") + "\n" +
                        RowWithPath(c.Row7, file) + "\nOffered " + (*c.Keys != 0 ? "1" : "0") +
                        ", validated 0, deleted 0.");
  }
}

}  // namespace
}  // namespace quor::test

namespace quor::test {
namespace {

std::string PathOfFd(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[4096];
  const ssize_t n = readlink(link, target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// What a case makes fail, on the file whose name ends so.
struct Moment {
  std::string File;       // "MBASES.DAT", "ONE.dat", ...
  int OpenFails = 0;      // its next opens fail with OpenErrno
  int OpenErrno = ENOENT;
  int OpenForUpdate = 0;  // only opens for update count
  int OpensFirst = 0;     // opens let through before the failing ones
  int ReadsShort = 0;     // its next reads bring nothing, as a file cut short for a moment
  long LockedRecord = -1; // reads of this record (of a header file) fail as a mandatory lock does
  bool UndoFirstWrite = false;  // a node's whole-record write puts the old byte back just after Quor's
  bool ForGood = false;   // once one open failed, every open fails (another program's open sharing nothing)
  int Opens = 0;          // opens of the file seen
};
Moment Now;

int MomentOpen(const char* path, int flags) {
  if (EndsWith(path, Now.File)) {
    ++Now.Opens;
    const bool counts = Now.OpenForUpdate == 0 || (flags & O_ACCMODE) == O_RDWR;
    if (Now.ForGood && Now.OpenFails < 0) {
      errno = Now.OpenErrno;
      return -1;
    }
    if (counts && Now.OpensFirst > 0) {
      --Now.OpensFirst;
    } else if (counts && Now.OpenFails > 0) {
      --Now.OpenFails;
      if (Now.ForGood) Now.OpenFails = -1;
      errno = Now.OpenErrno;
      return -1;
    }
  }
  return open(path, flags);
}

ssize_t MomentPread(int fd, void* buffer, size_t count, off_t offset) {
  const std::string path = PathOfFd(fd);
  if (EndsWith(path, Now.File)) {
    if (Now.ReadsShort > 0 && offset > 0) {
      --Now.ReadsShort;
      return 0;
    }
    const off_t from = Now.LockedRecord * static_cast<off_t>(HeaderBytes);
    if (Now.LockedRecord >= 0 && offset < from + static_cast<off_t>(HeaderBytes) &&
        offset + static_cast<off_t>(count) > from) {
      errno = EAGAIN;
      return -1;
    }
  }
  return pread(fd, buffer, count, offset);
}

ssize_t MomentPwrite(int fd, const void* data, size_t count, off_t offset) {
  uint8_t old = 0;
  const bool undo = Now.UndoFirstWrite && count == 1 && pread(fd, &old, 1, offset) == 1;
  const ssize_t wrote = pwrite(fd, data, count, offset);
  if (undo) {
    Now.UndoFirstWrite = false;
    if (pwrite(fd, &old, 1, offset) != 1) return -1;
  }
  return wrote;
}

const FileSystemCalls MomentCalls{.Open = MomentOpen,
                                  .Pread = MomentPread,
                                  .Pwrite = MomentPwrite,
                                  .Fdatasync = LinuxFileCalls().Fdatasync,
                                  .Close = LinuxFileCalls().Close,
                                  .Lock = LinuxFileCalls().Lock,
                                  .Create = LinuxFileCalls().Create,
                                  .Write = LinuxFileCalls().Write};

// A board file missing, or shorter than before, for a moment is looked at
// again before anything is concluded from it; another program's lock on a
// record within a block read (Windows' locks are mandatory) or its open
// denying ours is waited for as a locked record is, and the rest read on.
TEST(BaseScanLinuxTest, MomentsOfOtherProgramsAreWaitedOut) {
  struct Case {
    const char* Name;
    Moment Fault;
    const char* Keys;
    int Exit;
    const char* Tally;
    const char* Skipped;  // row 11
    uint8_t Second;       // byte 257 of the second message (of the second base where it has one)
  };
  const Case cases[] = {
      {"MBASES.DAT renamed in just as the review starts", {.File = "MBASES.DAT", .OpenFails = 1}, "VCVCVC", 0,
       "Offered 3, validated 3, deleted 0.", "", 0},
      {"MBASES.DAT cut short for a moment", {.File = "MBASES.DAT", .ReadsShort = 1}, "VCVCVC", 0,
       "Offered 3, validated 3, deleted 0.", "", 0},
      {"the text file renamed away for a moment at the offer", {.File = "ONE.dat", .OpenFails = 1}, "VCVCVC", 0,
       "Offered 3, validated 3, deleted 0.", "", 0},
      // The offer read it (its digest); then S.
      {"the text file renamed away for a moment at S", {.File = "ONE.dat", .OpenFails = 1, .OpensFirst = 1},
       "S\x1b" "VCVCVC", 0, "Offered 3, validated 3, deleted 0.", "", 0},
      {"a record within the scan's block locked", {.File = "ONE.HDR", .LockedRecord = 1}, "VCVCVC", 0,
       "Offered 3, validated 3, deleted 0.", "Skipped 1 locked by another program.", 4},
      {"the write-back's open denied for a moment", {.File = "ONE.HDR", .OpenFails = 2, .OpenErrno = ETXTBSY,
       .OpenForUpdate = 1}, "VCVCVC", 0, "Offered 3, validated 3, deleted 0.", "", 0},
      // Read back after the sync, and written again at once: nothing is
      // left for the check at the run's end to tell.
      {"the byte undone by a node just after the write", {.File = "ONE.HDR", .UndoFirstWrite = true}, "VCVCVC", 0,
       "Offered 3, validated 3, deleted 0.", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    TempDir dir;
    BoardSpec layout;
    layout.Bases = {Base("One", "ONE", {Header("a", 4), Header("b", 4), Header("c", 4)}),
                    Base("Two", "TWO", {Header("d", 4)})};
    // Where no record is locked, one message less: three offers in all.
    if (c.Fault.LockedRecord < 0) layout.Bases[0].Headers.pop_back();
    BoardPaths paths = WriteBoard(dir.Path, layout);
    Now = c.Fault;
    RunOptions options = HeadlessRun(c.Keys, 200);
    options.Calls = &MomentCalls;

    EXPECT_EQ(RunQuor({paths.BoardDir}, options), c.Exit);
    EXPECT_EQ(Trimmed(RowText(5)), "");
    EXPECT_EQ(Trimmed(RowText(10)), c.Tally);
    EXPECT_EQ(Trimmed(RowText(11)), c.Skipped);
    EXPECT_EQ(Trimmed(RowText(12)), "");
    const auto one = ReadFileBytes(paths.HeaderFiles[0]);
    EXPECT_EQ(one[StatusAt], 0);
    EXPECT_EQ(one[HeaderBytes + StatusAt], c.Second);
    EXPECT_EQ(ReadFileBytes(paths.HeaderFiles[1])[StatusAt], 0);
  }
  Now = {};
}

int LockTests = 0;
int CountedLock(int fd, int command, struct flock* lock) {
  if (command == F_OFD_GETLK) ++LockTests;
  return fcntl(fd, command, lock);
}

// A lock over the whole header file is waited for once: the base's other
// waiting messages are skipped at once, each counted.
TEST(BaseScanLinuxTest, WholeFileLockIsWaitedForOncePerBase) {
  constexpr uint32_t WaitMs = 300;
  const OneBaseBoard board({Header("a", 4), Header("b", 4), Header("c", 4), Header("d", 4)});
  Peer peer;
  ASSERT_TRUE(HoldLock(peer, {"lock", board.Paths.HeaderFiles[0], "-1", "-1"}));
  FileSystemCalls calls = LinuxFileCalls();
  calls.Lock = CountedLock;
  LockTests = 0;
  RunOptions options = HeadlessRun("", WaitMs);
  options.Calls = &calls;

  EXPECT_EQ(RunQuor({board.Paths.BoardDir}, options), 0);
  peer.LetGo();
  EXPECT_EQ(peer.Line(), "held 4");
  EXPECT_EQ(Trimmed(RowText(11)), "Skipped 4 locked by another program.");
  // One wait's looks (one every 10 ms) and a few more; a wait for each
  // message would take four times as many.
  EXPECT_LT(LockTests, static_cast<int>(2 * WaitMs / 10));
  ExpectFiles(board.Before);
}

// Another program's open that shares nothing, held past the write's wait:
// the review stops with it told, after that one wait. The read on to the
// base's end after the stop does not wait for it again.
TEST(BaseScanLinuxTest, AnOpenHeldPastTheWriteIsWaitedForOnce) {
  constexpr uint32_t WaitMs = 300;
  const OneBaseBoard board({Header("a", 4), Header("b", 4)});
  Now = {.File = "ONE.HDR", .OpenFails = 1, .OpenErrno = ETXTBSY, .OpenForUpdate = 1, .OpensFirst = 1,
         .ForGood = true};
  RunOptions options = HeadlessRun("VC", WaitMs);
  options.Calls = &MomentCalls;

  EXPECT_EQ(RunQuor({board.Paths.BoardDir}, options), 32);
  // One wait's tries (one every 10 ms) and a few more; a second wait
  // would have twice as many.
  EXPECT_LT(Now.Opens, static_cast<int>(WaitMs / 10 * 3 / 2));
  ExpectFiles(board.Before);
  Now = {};
}

}  // namespace
}  // namespace quor::test

namespace quor::test {
namespace {

std::vector<std::string> AppendAtTheLock;
int AppendingLock(int fd, int command, struct flock* lock) {
  if (command == F_OFD_SETLK && lock->l_type == F_WRLCK && !AppendAtTheLock.empty()) {
    std::vector<std::string> peer;
    peer.swap(AppendAtTheLock);
    if (RunTool("BoardPeer", peer) != 0) return -1;
  }
  return fcntl(fd, command, lock);
}

// A record passed over while another program held it was waited for once:
// the walk again after a change passes it over at once, not waiting again.
TEST(BaseScanLinuxTest, ARecordSkippedWhileLockedIsNotWaitedForAgain) {
  const OneBaseBoard board({Header("a", 4), Header("b", 4), Header("c", 4)});
  Peer peer;
  ASSERT_TRUE(HoldLock(peer, {"lock", board.Paths.HeaderFiles[0], "1", "-1"}));
  FileSystemCalls calls = LinuxFileCalls();
  calls.Lock = AppendingLock;
  // A message posted as the decision on c is written: the base changed.
  AppendAtTheLock = {"append", board.Paths.HeaderFiles[0], "4", "d"};
  RunOptions options = HeadlessRun("CVCC", 200);
  options.Calls = &calls;

  EXPECT_EQ(RunQuor({board.Paths.BoardDir}, options), 0);
  peer.LetGo();
  EXPECT_EQ(peer.Line(), "held 4");
  EXPECT_EQ(Trimmed(RowText(10)), "Offered 3, validated 1, deleted 0.");
  EXPECT_EQ(Trimmed(RowText(11)), "Skipped 1 locked by another program.");
}

}  // namespace
}  // namespace quor::test

namespace quor::test {
namespace {

// A board directory this user may not enter (another user's private home)
// is said so at start-up, not taken for a missing one.
TEST(BaseScanLinuxTest, ABoardThisUserMayNotEnterIsSaidSo) {
  TempDir dir;
  BoardSpec layout;
  layout.Bases = {Base("One", "ONE", {Header("a", 4)})};
  const BoardPaths paths = WriteBoard(dir.Path + "/home/RG", layout);
  OpenToEveryone(dir.Path);
  ASSERT_EQ(chmod((dir.Path + "/home").c_str(), 0700), 0);
  std::string said;
  const int code = AsUserWithoutRights(
      [&](std::string& out) {
        const int exit = RunBoard(paths, "");
        out = Trimmed(RowText(10));
        return exit;
      },
      said);
  ASSERT_NE(code, -1) << "no user without rights could be had";
  EXPECT_EQ(code, 255);
  EXPECT_EQ(said, "Access denied: " + paths.BoardDir);
}

// A base changed by another node while the scan reads it: the one message
// waiting moves from the part not yet read to the part read (the base
// written again in reverse order). The walk takes the change in and
// offers the message where it is now, whether the file took two reads or
// one (the message seen waiting in the one read, but no longer at its
// place when read again on its own).
TEST(BaseScanLinuxTest, AMessageMovedWhileTheBaseWasReadIsOffered) {
  struct Case {
    const char* Name;
    int Headers;  // the last one waits
  };
  const Case cases[] = {
      {"two reads, moved into the first", 500},
      {"one read, moved before it was read again", 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    std::vector<HeaderSpec> headers(static_cast<size_t>(c.Headers), Header("seen", 0));
    headers.back() = Header("waiting", 4);
    const OneBaseBoard board(headers);
    const BoardPaths& paths = board.Paths;
    // Written long before, so that the reverse shows in the file's times.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, paths.HeaderFiles[0].c_str(), old, 0), 0);

    Inject = {.ReverseAfterRead = 1, .ReversedFile = paths.HeaderFiles[0]};
    EXPECT_EQ(RunQuor({paths.BoardDir}, InjectedRun("C")), 0);
    EXPECT_EQ(Inject.ReverseAfterRead, 0);
    Inject = {};
    EXPECT_EQ(Trimmed(RowText(10)), "Offered 1, validated 0, deleted 0.");
  }
}

}  // namespace
}  // namespace quor::test
