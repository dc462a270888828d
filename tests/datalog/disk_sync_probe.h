#pragma once

#include <sys/types.h>

#include <vector>

// The data log tests' own fdatasync, which stands in for the system's in this test program: it
// records every call with the size of the file at that moment, and fails with a chosen error or
// else lets the system synchronise the file.
namespace disk_sync_probe {

struct Call {
  int descriptor;
  off_t fileSize;  // bytes in the file when the sync was asked for
};

// Forgets the calls so far and lets the system synchronise again.
void reset();
// The calls since the last reset, in order.
const std::vector<Call>& calls();
// Every following sync fails with `error` (an errno value); 0 passes them to the system.
void failWith(int error);

}  // namespace disk_sync_probe
