#pragma once

#include <cstddef>

// The resident memory of this process in KiB (VmRSS of /proc/self/status); -1 when unknown.
long residentKib();

// The bytes of heap that the program holds at this moment: allocated and not yet freed. Under
// AddressSanitizer its allocator's own count (which leaves out the freed blocks it keeps in
// quarantine); otherwise the C library's.
std::size_t heapInUseBytes();

// True when AddressSanitizer watches this program. Its quarantine keeps freed blocks away from
// reuse, and resident, until it holds 256 MB: under it the resident memory grows with every
// block freed, and only the heap in use tells whether the program holds on to more.
bool underAddressSanitizer();
