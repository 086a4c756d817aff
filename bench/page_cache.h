#pragma once

// A file's pages in the page cache: evicted without root (posix_fadvise DONTNEED drops the
// clean pages of a file that no process has mapped, so the file is written out first), and
// counted (mincore) to show that they went.

#include <string>

namespace kestrane::bench {

// Asks the kernel to drop the file's cached pages; false when the file cannot be opened.
bool Evict(const std::string& path);

// The share of the file's pages in the page cache now, 0 to 1; -1 when unknown.
double Resident(const std::string& path);

}  // namespace kestrane::bench
