#include "disk_sync_probe.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

std::vector<disk_sync_probe::Call> recorded;
int failure = 0;

int systemSync(int descriptor) {
  using SyncFunction = int (*)(int);
  static const auto next = reinterpret_cast<SyncFunction>(::dlsym(RTLD_NEXT, "fdatasync"));
  if (next == nullptr) {
    errno = ENOSYS;
    return -1;
  }
  return next(descriptor);
}

}  // namespace

namespace disk_sync_probe {

void reset() {
  recorded.clear();
  failure = 0;
}

const std::vector<Call>& calls() {
  return recorded;
}

void failWith(int error) {
  failure = error;
}

}  // namespace disk_sync_probe

// Linked into the test program, this definition is the one the data log calls.
extern "C" int fdatasync(int descriptor) {
  struct stat status {};
  const off_t size = ::fstat(descriptor, &status) == 0 ? status.st_size : -1;
  recorded.push_back({descriptor, size});
  if (failure != 0) {
    errno = failure;
    return -1;
  }
  return systemSync(descriptor);
}
