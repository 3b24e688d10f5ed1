// The floor of a run's cost: writes the bytes of a recorded run to standard output with one
// write call for every write call of the recording, and does nothing else.
//
//     quorun_replay TEXT SIZES
//
// TEXT holds the recorded output; SIZES holds the byte count of each write call of the
// recording as native 32-bit unsigned integers. Both are mapped, not read, so the replay costs
// only the page faults on top of the writes.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace {

const void* MapWhole(const char* inPath, std::size_t& outSize) {
    const int descriptor = ::open(inPath, O_RDONLY);
    if (descriptor < 0) {
        std::perror(inPath);
        return nullptr;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        std::perror(inPath);
        ::close(descriptor);
        return nullptr;
    }
    outSize = static_cast<std::size_t>(status.st_size);
    if (outSize == 0) {
        ::close(descriptor);
        return "";
    }
    void* map = ::mmap(nullptr, outSize, PROT_READ, MAP_PRIVATE | MAP_POPULATE, descriptor, 0);
    ::close(descriptor);
    if (map == MAP_FAILED) {
        std::perror(inPath);
        return nullptr;
    }
    return map;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TEXT SIZES\n", argv[0]);
        return 2;
    }
    std::size_t textSize = 0;
    std::size_t sizesSize = 0;
    const auto* text = static_cast<const char*>(MapWhole(argv[1], textSize));
    const auto* sizes = static_cast<const std::uint32_t*>(MapWhole(argv[2], sizesSize));
    if (text == nullptr || sizes == nullptr) {
        return 2;
    }
    const std::size_t count = sizesSize / sizeof(std::uint32_t);
    std::size_t offset = 0;
    for (std::size_t index = 0; index < count; ++index) {
        std::size_t left = sizes[index];
        if (left > textSize - offset) {
            std::fprintf(stderr, "%s: the sizes run past the end of the text\n", argv[0]);
            return 2;
        }
        while (left != 0) {
            const ssize_t written = ::write(1, text + offset, left);
            if (written < 0 && errno == EINTR) {
                continue;
            }
            if (written <= 0) {
                return 1;
            }
            offset += static_cast<std::size_t>(written);
            left -= static_cast<std::size_t>(written);
        }
    }
    return 0;
}
