#pragma once
// Scratch directories and battle-file fixtures for the tests, all built in code.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "common/battle_record.h"

namespace kor::test {

using Bytes = std::vector<unsigned char>;

// A fresh directory under the system's temporary directory, removed with all
// it holds when the test ends. Its name has lower-case letters and digits
// only, so the upper-cased DataDir of it resolves to this one directory.
class TempDir {
public:
    TempDir() {
        static int serial = 0;
        const std::filesystem::path base = std::filesystem::temp_directory_path();
        for (;;) {
            path_ = base / ("kor-test-" + std::to_string(::getpid()) + "-" + std::to_string(++serial));
            if (std::filesystem::create_directory(path_)) break;
        }
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ec;
        // Tests may have write-protected parts of the tree.
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::add, ec);
        }
        std::filesystem::remove_all(path_, ec);
    }

    const std::filesystem::path& path() const { return path_; }
    std::string str() const { return path_.string(); }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

inline Bytes ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void WriteBytes(const std::filesystem::path& p, const Bytes& b) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

// The names of the entries of a directory, sorted.
inline std::vector<std::string> Entries(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A record whose every byte depends on tag, with the two owners set; a
// 20-character name with no fill, so any change or shift of bytes shows.
inline BattleRecord MakeRecord(int16_t left_owner, int16_t right_owner, int tag) {
    RecordBytes b;
    for (int i = 0; i < 100; ++i) b[size_t(i)] = static_cast<unsigned char>(tag * 37 + i * 11 + 1);
    BattleRecord r = DecodeRecord(b);
    r.left.owner = left_owner;
    r.right.owner = right_owner;
    return r;
}

inline Bytes RecordBytesOf(const BattleRecord& r) {
    const RecordBytes b = EncodeRecord(r);
    return Bytes(b.begin(), b.end());
}

inline Bytes CountBytes(int16_t count) {
    return Bytes{static_cast<unsigned char>(uint16_t(count) & 0xFF), static_cast<unsigned char>(uint16_t(count) >> 8)};
}

// A battle file: the count word, then the records as they stand.
inline Bytes BattleFileBytes(int16_t count, const std::vector<BattleRecord>& records) {
    Bytes b = CountBytes(count);
    for (const BattleRecord& r : records) {
        const Bytes rb = RecordBytesOf(r);
        b.insert(b.end(), rb.begin(), rb.end());
    }
    return b;
}

inline Bytes BattleFileBytes(const std::vector<BattleRecord>& records) {
    return BattleFileBytes(int16_t(records.size()), records);
}

}  // namespace kor::test
