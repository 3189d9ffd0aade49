// The records a file step speaks in, shared by the shared-file layer, its
// system halves and the DOS paths: the DOS I/O results, a step's outcome
// with its cause, the access an open asks for, a log's append rule, and
// which file a handle or a path leads to.
#pragma once
#include <cstdint>

namespace quor {

// DOS I/O results: 0 for success, else the DOS error of the step that failed.
constexpr uint16_t IoOk = 0;
constexpr uint16_t IoInvalidFunction = 1;  // also: the system offers no locks at all
constexpr uint16_t IoFileNotFound = 2;
constexpr uint16_t IoPathNotFound = 3;
constexpr uint16_t IoTooManyOpenFiles = 4;
constexpr uint16_t IoAccessDenied = 5;
constexpr uint16_t IoInvalidHandle = 6;
constexpr uint16_t IoInvalidDrive = 15;  // a drive with no host directory
constexpr uint16_t IoSharingViolation = 32;  // another program's open denies what was asked
constexpr uint16_t IoLockViolation = 33;
constexpr uint16_t IoShortRead = 100;
constexpr uint16_t IoWriteFailed = 101;  // the system took none of the bytes
constexpr uint16_t IoNegativeSeek = 131;

// The outcome of one file step, with its own cause: nothing about a failure
// is left anywhere for a later step to read.
struct IoStatus {
  uint16_t Result;  // IoOk, or the I/O result of the step that failed
  int SysError;     // the system's error number behind it, or 0
  char Drive;       // the drive letter that has no host directory, or 0
};

constexpr IoStatus IoSuccess{.Result = IoOk, .SysError = 0, .Drive = 0};

// The system error told for a board file's path that holds something other
// than a regular file (a named pipe, a device): no system's own number.
constexpr int NotRegularFileError = -2;
// A log's path that is a symbolic link, or a file that has other names
// (hard links) too, where only a file of its own is written.
constexpr int SymbolicLinkError = -3;
constexpr int OtherNamesError = -4;

// Which access an open asks for. Reading denies the handle every write;
// Update reads and writes through one handle, so that a record is read
// again and rewritten under one lock.
enum class OpenFor : uint8_t { Reading, Update };

// The one kind of file Quor makes or writes besides a header's status byte:
// a log, a line appended at a time. How far the file at the path is taken.
enum class AppendRule : uint8_t {
  OwnFile,    // a file of the board's own directory: never through a symbolic
              // link, and only a regular file with no other name
  NamedFile,  // a file the operator named: a link followed, to a regular file only
};

// Which file a handle or a path leads to, and how it stood: two looks name
// the same file when Device and Inode agree.
struct FileIdentity {
  bool Exists;
  uint64_t Device;
  uint64_t Inode;
  int64_t Size;
  int64_t ModifiedNs;  // since 1970, as the system clock counts
};

}  // namespace quor
