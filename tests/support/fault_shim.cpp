// SPDX-License-Identifier: GPL-3.0-or-later
// Preloaded into a writer to reproduce a full disk, a failing device or a kill at an exact
// point. It counts the bytes written to regular files; once TONVAR_FAULT_AFTER bytes are
// written, the operation named by TONVAR_FAULT_OP fails with errno TONVAR_FAULT_ERRNO:
//   write   every later write (a write that crosses the mark is cut short there first)
//   fsync   every later fsync, fdatasync and syncfs
//   close   every later close of a regular file (the file is closed all the same)
//   rename  every later rename
//   kill    the process is killed with SIGKILL at the mark, in the middle of a write, or sent
//           the signal TONVAR_FAULT_SIGNAL (a number) when that is set
#include <dlfcn.h>
#include <errno.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {

static long long written;

static const char* FaultOp(void) {
  const char* op = getenv("TONVAR_FAULT_OP");
  return op ? op : "";
}

static int Armed(const char* op) {
  const char* after = getenv("TONVAR_FAULT_AFTER");
  return strcmp(FaultOp(), op) == 0 && after && written >= atoll(after);
}

static int FaultErrno(void) {
  const char* value = getenv("TONVAR_FAULT_ERRNO");
  return value ? atoi(value) : ENOSPC;
}

static int IsRegularFile(int fd) {
  struct stat info;
  return fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
}

static void* Next(const char* name) {
  return dlsym(RTLD_NEXT, name);
}

ssize_t write(int fd, const void* data, size_t size) {
  static ssize_t (*real)(int, const void*, size_t);
  if (!real) real = (ssize_t(*)(int, const void*, size_t))Next("write");
  if (!IsRegularFile(fd)) return real(fd, data, size);
  const char* op = FaultOp();
  const int cutting = strcmp(op, "write") == 0 || strcmp(op, "kill") == 0;
  const char* after = getenv("TONVAR_FAULT_AFTER");
  if (cutting && after) {
    long long left = atoll(after) - written;
    if (left <= 0) {
      if (strcmp(op, "kill") == 0) {
        const char* signal = getenv("TONVAR_FAULT_SIGNAL");
        raise(signal ? atoi(signal) : SIGKILL);
      }
      errno = FaultErrno();
      return -1;
    }
    if ((long long)size > left) size = (size_t)left;
  }
  ssize_t result = real(fd, data, size);
  if (result > 0) written += result;
  return result;
}

int fsync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))Next("fsync");
  if (Armed("fsync")) {
    errno = FaultErrno();
    return -1;
  }
  return real(fd);
}

int fdatasync(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))Next("fdatasync");
  if (Armed("fsync")) {
    errno = FaultErrno();
    return -1;
  }
  return real(fd);
}

int syncfs(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))Next("syncfs");
  if (Armed("fsync")) {
    errno = FaultErrno();
    return -1;
  }
  return real(fd);
}

int close(int fd) {
  static int (*real)(int);
  if (!real) real = (int (*)(int))Next("close");
  if (Armed("close") && IsRegularFile(fd)) {
    real(fd);
    errno = FaultErrno();
    return -1;
  }
  return real(fd);
}

int rename(const char* from, const char* to) noexcept {
  static int (*real)(const char*, const char*);
  if (!real) real = (int (*)(const char*, const char*))Next("rename");
  if (Armed("rename")) {
    errno = FaultErrno();
    return -1;
  }
  return real(from, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) noexcept {
  static int (*real)(int, const char*, int, const char*, unsigned);
  if (!real) real = (int (*)(int, const char*, int, const char*, unsigned))Next("renameat2");
  if (Armed("rename")) {
    errno = FaultErrno();
    return -1;
  }
  return real(fromDir, from, toDir, to, flags);
}

}  // extern "C"
