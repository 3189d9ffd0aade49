// The Linux system calls of shared file access, as the table a run uses:
// a test hands in its own to make a call fail as a failing disk, a network
// file system or a signal would.
#pragma once
#include <fcntl.h>
#include <sys/types.h>

#include "platform/SharedFiles.h"

namespace quor {

struct FileSystemCalls {
  int (*Open)(const char* path, int flags);
  ssize_t (*Pread)(int fd, void* buffer, size_t count, off_t offset);
  ssize_t (*Pwrite)(int fd, const void* data, size_t count, off_t offset);
  int (*Fdatasync)(int fd);
  int (*Close)(int fd);
  // fcntl with a lock command: F_OFD_SETLK, F_SETLK, F_OFD_GETLK, F_GETLK.
  int (*Lock)(int fd, int command, struct flock* lock);
  // A log's open, which may make the file, and its append.
  int (*Create)(const char* path, int flags, mode_t mode);
  ssize_t (*Write)(int fd, const void* data, size_t count);
};

// The system's own calls, to copy and change one of.
const FileSystemCalls& LinuxFileCalls();

}  // namespace quor
