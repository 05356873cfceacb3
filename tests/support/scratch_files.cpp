/*
 * Gives each TempDir its own directory and clears it away on destruction, beside plain helpers for
 * whole files and sorted listings.
 */
#include "tests/support/scratch_files.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <system_error>

namespace kor::test {

namespace fs = std::filesystem;

TempDir::TempDir() {
    static int serial = 0;
    const fs::path base = fs::temp_directory_path();
    for (;;) {
        // The pid keeps parallel test processes apart and the serial keeps objects within one
        // apart. A leftover directory of the same name makes create_directory return false, and
        // the next serial is tried.
        path_ = base / ("kor-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
        if (fs::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    if (std::getenv("KOR_KEEP_TEST_DIRS") != nullptr) return;
    std::error_code ec;
    // Tests may have write-protected parts of the tree.
    for (auto it = fs::recursive_directory_iterator(path_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Access is added before the iterator steps on, so it can then descend into a directory
        // that was locked. Errors go to ec because a destructor must not throw.
        fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    }
    fs::remove_all(path_, ec);
}

Bytes ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

std::vector<std::string> Entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace kor::test
