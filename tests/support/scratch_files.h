#pragma once
// Scratch files for tests and benchmarks: a temporary directory that goes
// away with its owner, and whole-file reads and writes.
#include <filesystem>
#include <string>
#include <vector>

namespace kor::test {

using Bytes = std::vector<unsigned char>;

// A fresh directory under the system's temporary directory, removed with all
// it holds when the object goes (even where a test write-protected parts of
// it). Its name has lower-case letters, digits and dashes only, so the
// upper-cased DataDir of it resolves to this one directory. With
// KOR_KEEP_TEST_DIRS set in the environment it is left for a look.
class TempDir {
public:
    TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir();

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

// The bytes of a file, empty when it cannot be read.
Bytes ReadBytes(const std::filesystem::path& p);
// Replaces the file by these bytes.
void WriteBytes(const std::filesystem::path& p, const Bytes& b);
// The names of the entries of a directory, sorted.
std::vector<std::string> Entries(const std::filesystem::path& dir);

}  // namespace kor::test
