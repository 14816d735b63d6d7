// Loaded into the app with LD_PRELOAD: fsync() of a file over 1 MiB takes
// three seconds, as on a network folder or a disk slow to flush.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <sys/stat.h>
#include <time.h>

int fsync(int fd) {
  static int (*real_fsync)(int);
  if (real_fsync == NULL) real_fsync = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  struct stat status;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > (1 << 20)) {
    const struct timespec pause = {3, 0};
    nanosleep(&pause, NULL);
  }
  return real_fsync(fd);
}
