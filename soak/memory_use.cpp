#include "soak/memory_use.h"

#include <malloc.h>

#include <cstdio>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define TAVIK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVIK_ADDRESS_SANITIZER 1
#endif
#endif

#ifdef TAVIK_ADDRESS_SANITIZER
// The sanitizer runtime's count of the bytes allocated and not freed (its public interface; the
// header that declares it does not come with every compiler).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

long residentKib() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (status == nullptr) return -1;
  long kib = -1;
  char line[256];
  while (std::fgets(line, sizeof line, status) != nullptr) {
    if (std::strncmp(line, "VmRSS:", 6) == 0) {
      if (std::sscanf(line + 6, "%ld", &kib) != 1) kib = -1;
      break;
    }
  }
  std::fclose(status);
  return kib;
}

std::size_t heapInUseBytes() {
#ifdef TAVIK_ADDRESS_SANITIZER
  return __sanitizer_get_current_allocated_bytes();
#else
  const struct mallinfo2 info = mallinfo2();
  return info.uordblks + info.hblkhd;  // small blocks, and the large ones mapped on their own
#endif
}

bool underAddressSanitizer() {
#ifdef TAVIK_ADDRESS_SANITIZER
  return true;
#else
  return false;
#endif
}
