// Preloaded into forvane: a file system without a lock service, on which
// every flock answers ENOLCK.
#include <cerrno>

extern "C" int flock(int, int) {
  errno = ENOLCK;
  return -1;
}
