// No binary of the build searches the current folder for a library: every run path entry is
// absolute or starts at $ORIGIN, and none is empty (an empty entry means the current folder).
#include "HostFiles.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// The DT_RUNPATH and DT_RPATH strings of a 64-bit ELF file.
std::vector<std::string> RunPaths(const std::string& inFile) {
    std::ifstream stream(inFile, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string bytes((std::istreambuf_iterator<char>(stream)),
                            std::istreambuf_iterator<char>());
    std::vector<std::string> paths;
    Elf64_Ehdr header{};
    // The size is tested before the header is copied, so a shorter file records a failure and
    // yields an empty list instead of a read past the end.
    if (bytes.size() < sizeof(header)) {
        ADD_FAILURE() << inFile << " is not an ELF file";
        return paths;
    }
    std::memcpy(&header, bytes.data(), sizeof(header));
    EXPECT_EQ(std::memcmp(header.e_ident, ELFMAG, SELFMAG), 0) << inFile;
    EXPECT_EQ(header.e_ident[EI_CLASS], ELFCLASS64) << inFile;
    // Steps by the entry size the header gives: with e_shoff 1000 and e_shentsize 64, index 3 is
    // read at byte 1192.
    const auto section = [&](std::size_t inIndex) {
        Elf64_Shdr entry{};
        std::memcpy(&entry, bytes.data() + header.e_shoff + inIndex * header.e_shentsize,
                    sizeof(entry));
        return entry;
    };
    for (std::size_t index = 0; index < header.e_shnum; ++index) {
        const Elf64_Shdr dynamic = section(index);
        if (dynamic.sh_type != SHT_DYNAMIC) {
            continue;
        }
        // A dynamic section's sh_link is the index of the string table that its entries point
        // into.
        const Elf64_Shdr strings = section(dynamic.sh_link);
        // Only whole entries are read: at 16 bytes each, an sh_size of 40 gives offsets 0 and 16.
        for (std::size_t offset = 0; offset + sizeof(Elf64_Dyn) <= dynamic.sh_size;
             offset += sizeof(Elf64_Dyn)) {
            Elf64_Dyn entry{};
            std::memcpy(&entry, bytes.data() + dynamic.sh_offset + offset, sizeof(entry));
            if (entry.d_tag == DT_RUNPATH || entry.d_tag == DT_RPATH) {
                // d_val is an offset into that string table, and the text runs up to its NUL.
                paths.emplace_back(bytes.data() + strings.sh_offset + entry.d_un.d_val);
            }
        }
    }
    return paths;
}

TEST(RunPath, NoBuiltBinarySearchesTheCurrentFolder) {
    const std::string files[] = {host_files::kQuorun, QUORUN_LIBRARY_FILE, QUORUN_CORE_LIBRARY_FILE,
                                 host_files::kMathModule};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        const std::vector<std::string> paths = RunPaths(file);
        for (const std::string& path : paths) {
            std::size_t start = 0;
            for (;;) {
                // "/a:$ORIGIN" gives "/a", then "$ORIGIN", where end is npos and substr stops at
                // the string's end. "/a:" gives a last empty entry, which matches neither prefix
                // and fails.
                const std::size_t end = path.find(':', start);
                const std::string entry = path.substr(start, end - start);
                EXPECT_TRUE(entry.rfind('/', 0) == 0 || entry.rfind("$ORIGIN", 0) == 0)
                    << "the run path '" << path << "' holds the entry '" << entry << "'";
                if (end == std::string::npos) {
                    break;
                }
                start = end + 1;
            }
        }
    }
    // The loop passes a file without run paths, so this check makes sure that quorun has one.
    EXPECT_FALSE(RunPaths(host_files::kQuorun).empty())
        << "quorun finds its libraries by its run path";
}

} // namespace
