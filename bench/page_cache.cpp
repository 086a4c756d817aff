#include "bench/page_cache.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace kestrane::bench {

bool Evict(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    // Dirty pages stay: a file just built is written out first.
    const bool done = fdatasync(fd) == 0 && posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    close(fd);
    return done;
}

double Resident(const std::string& path) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat st {};
    double share = -1;
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
        const auto size = static_cast<std::size_t>(st.st_size);
        // Mapping the file reads none of it; mincore says which pages are in memory.
        if (void* map = mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0); map != MAP_FAILED) {
            const long page = sysconf(_SC_PAGESIZE);
            std::vector<unsigned char> in((size + std::size_t(page) - 1) / std::size_t(page));
            if (mincore(map, size, in.data()) == 0) {
                std::size_t resident = 0;
                for (unsigned char c : in) resident += c & 1;
                share = double(resident) / double(in.size());
            }
            munmap(map, size);
        }
    }
    close(fd);
    return share;
}

}  // namespace kestrane::bench
