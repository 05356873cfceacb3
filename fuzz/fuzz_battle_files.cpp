// Fuzz target: battle files of any content, as the game, an earlier run or a
// damaged disk may have left them, through both splitters and the viewer's
// merge. Every run is checked against a plain model of the three: the files
// they must leave, byte for byte, and the progress lines they must print.
//
// Input: byte 0 chooses the splitter (bit 0 clear: pairhost, set: pairplay).
// The bytes up to the first marker are the host file "KOR.HST" (none when
// empty). Then any number of sections, each the 4-byte marker FE 'K' 'F' t
// and the bytes up to the next marker. The tag t names one of 69 battle files
// (KOR.HST, KOR.TMP, KOR.SVR, KOR1.DAT to KOR11.DAT, the 55 pair files) as
// (t >> 1) % 69, spelled in its other case when (t >> 1) >= 69; with bit 0 of
// t clear the section is that file's content, with it set a directory takes
// the file's name. The first section of a name decides its kind and spelling.
// The merge runs only when the pair files count at most 4096 battles in all.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "common/battle_file.h"
#include "common/data_dir.h"
#include "common/fatal_error.h"
#include "fuzz/fuzz_support.h"
#include "splitters/collect_player_files.h"
#include "splitters/split_into_pairs.h"
#include "viewer/startup.h"

namespace {

using kor::fuzz::Bytes;
using kor::fuzz::Check;

constexpr int kHost = kor::fuzz::kHostName, kScratch = kor::fuzz::kPlayerScratchName, kShow = kor::fuzz::kShowName;
constexpr int kFirstPlayer = kor::fuzz::kFirstPlayerName;
constexpr int kFirstPair = kor::fuzz::kFirstPairName;
constexpr int kNames = kor::fuzz::kBattleFileNames;
using kor::kMaxCount;
constexpr int64_t kMergeLimit = 4096;

int PairIndex(int a, int b) { return kor::fuzz::PairName(a, b); }

std::string SwapCase(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    }
    return s;
}

// The spelling the programs give each name.
std::string GivenName(int index) {
    if (index == kHost) return kor::kHostFileName;
    if (index == kScratch) return kor::kPlayerScratchFileName;
    if (index == kShow) return kor::kShowFileWriteName;
    if (index < kFirstPair) return kor::PlayerFileName(index - kFirstPlayer + 1);
    const kor::PlayerPair p = kor::kPlayerPairs[size_t(index - kFirstPair)];
    return kor::PairFileName(p.a, p.b);
}

struct Entry {
    bool directory = false;
    std::string name;  // spelling on disk
    Bytes bytes;
};

// The data directory as the model sees it: at most one entry per name.
using Disk = std::map<int, Entry>;

int16_t CountOf(const Bytes& b) { return kor::fuzz::Word(b.data(), b.size(), 0); }

Bytes RecordOf(const Bytes& b, int32_t k) {
    Bytes r(100, 0);
    const size_t at = size_t(2) + size_t(100) * size_t(k - 1);
    for (size_t i = 0; i < 100 && at + i < b.size(); ++i) r[i] = b[at + i];
    return r;
}

int16_t OwnerOf(const Bytes& record, bool right) {
    return kor::fuzz::Word(record.data(), record.size(), right ? 80 : 38);
}

void Overlay(Bytes& b, size_t at, const Bytes& data) {
    if (b.size() < at + data.size()) b.resize(at + data.size(), 0);
    std::memcpy(b.data() + at, data.data(), data.size());
}

void SetCount(Bytes& b, int32_t n) {
    Bytes w(2);
    w[0] = uint8_t(uint32_t(n) & 0xFF);
    w[1] = uint8_t((uint32_t(n) >> 8) & 0xFF);
    Overlay(b, 0, w);
}

// The file of a name as the programs open it: the entry there, or a new empty
// file under the given spelling. Nothing when a directory has the name.
Entry* OpenFile(Disk& disk, int index) {
    auto it = disk.find(index);
    if (it == disk.end()) it = disk.emplace(index, Entry{false, GivenName(index), {}}).first;
    return it->second.directory ? nullptr : &it->second;
}

bool IsFile(const Disk& disk, int index) {
    auto it = disk.find(index);
    return it != disk.end() && !it->second.directory;
}

struct Expected {
    Disk disk;
    std::string console;
    bool split_stops = false;
    bool merge_stops = false;
};

// How many of the records 1..count have any byte in the file: those beyond
// are all zeros, with owners 0, and belong to no pair.
int32_t RecordsPresent(const Bytes& b, int16_t count) {
    const int32_t present = b.size() <= 2 ? 0 : int32_t((b.size() - 2 + 99) / 100);
    return std::min<int32_t>(count, present);
}

// The pair loop over the records 1..count of the source bytes.
void ModelSplit(Expected& e, const Bytes& source, int16_t count) {
    if (count <= 0) return;
    std::array<std::vector<Bytes>, kNames> members;
    for (int32_t i = 1; i <= RecordsPresent(source, count); ++i) {
        Bytes r = RecordOf(source, i);
        const int16_t l = OwnerOf(r, false), rt = OwnerOf(r, true);
        const int a = std::min(l, rt), b = std::max(l, rt);
        if (a >= 1 && a < b && b <= kor::kPlayerCount) members[size_t(PairIndex(a, b))].push_back(std::move(r));
    }
    for (int p = kFirstPair; p < kNames; ++p) {
        const auto& m = members[size_t(p)];
        if (m.empty()) continue;
        Entry* f = OpenFile(e.disk, p);
        if (!f) {
            e.split_stops = true;
            return;
        }
        for (size_t k = 0; k < m.size(); ++k) Overlay(f->bytes, 2 + 100 * k, m[k]);
        SetCount(f->bytes, int32_t(m.size()));
        for (size_t k = 1; k <= m.size(); ++k) e.console += kor::ProgressLine(GivenName(p), int16_t(k));
    }
}

void ModelPairhost(Expected& e) {
    Entry* host = OpenFile(e.disk, kHost);
    if (!host) {
        e.split_stops = true;
        return;
    }
    const Bytes source = host->bytes;
    ModelSplit(e, source, CountOf(source));
}

void ModelPairplay(Expected& e) {
    Entry* scratch = OpenFile(e.disk, kScratch);
    if (!scratch) {
        e.split_stops = true;
        return;
    }
    SetCount(scratch->bytes, 0);
    std::vector<Bytes> gathered;
    for (int n = 1; n <= kor::kPlayerCount; ++n) {
        const int index = kFirstPlayer + n - 1;
        if (!IsFile(e.disk, index)) continue;
        const Bytes& player = e.disk[index].bytes;
        for (int32_t i = 1; i <= RecordsPresent(player, CountOf(player)); ++i) {
            Bytes r = RecordOf(player, i);
            if (n <= OwnerOf(r, false) && n <= OwnerOf(r, true)) {
                if (gathered.size() == size_t(kMaxCount)) {
                    e.split_stops = true;
                    return;
                }
                gathered.push_back(std::move(r));
            }
        }
    }
    scratch = OpenFile(e.disk, kScratch);
    for (size_t k = 0; k < gathered.size(); ++k) Overlay(scratch->bytes, 2 + 100 * k, gathered[k]);
    SetCount(scratch->bytes, int32_t(gathered.size()));
    const Bytes source = scratch->bytes;
    ModelSplit(e, source, int16_t(gathered.size()));
}

// The battles the merge would copy: every counted record of every pair file.
int64_t MergeSize(const Disk& disk) {
    int64_t total = 0;
    for (int p = kFirstPair; p < kNames; ++p) {
        auto it = disk.find(p);
        if (it != disk.end() && !it->second.directory) total += std::max<int16_t>(CountOf(it->second.bytes), 0);
    }
    return total;
}

void ModelMerge(Expected& e) {
    int32_t total = 0;
    for (int p = kFirstPair; p < kNames; ++p) {
        if (!IsFile(e.disk, p)) continue;
        const Bytes pair = e.disk[p].bytes;
        const int16_t c = CountOf(pair);
        for (int32_t i = 1; i <= c; ++i) {
            if (total == kMaxCount) {
                e.merge_stops = true;
                return;
            }
            ++total;
            Entry* show = OpenFile(e.disk, kShow);
            if (!show) {
                e.merge_stops = true;
                return;
            }
            Overlay(show->bytes, 2 + 100 * size_t(total - 1), RecordOf(pair, i));
            SetCount(show->bytes, total);
        }
    }
}

struct Input {
    bool pairplay = false;
    Disk disk;
};

Input Parse(const uint8_t* data, size_t size) {
    Input in;
    in.pairplay = size > 0 && (data[0] & 1);
    static const unsigned char kMarker[3] = {0xFE, 'K', 'F'};
    auto next_marker = [&](size_t from) {
        for (size_t i = from; i + 4 <= size; ++i)
            if (std::memcmp(data + i, kMarker, 3) == 0) return i;
        return size;
    };
    size_t at = size > 0 ? 1 : 0;
    size_t end = next_marker(at);
    if (end > at) in.disk[kHost] = Entry{false, GivenName(kHost), Bytes(data + at, data + end)};
    while (end < size) {
        const uint8_t tag = data[end + 3];
        at = end + 4;
        end = next_marker(at);
        const int index = (tag >> 1) % kNames;
        const bool directory = tag & 1;
        const bool other_case = (tag >> 1) >= kNames;
        auto it = in.disk.find(index);
        if (it == in.disk.end()) {
            const std::string given = GivenName(index);
            in.disk[index] = Entry{directory, other_case ? SwapCase(given) : given, {}};
            it = in.disk.find(index);
        }
        if (it->second.directory != directory) continue;
        if (!directory) it->second.bytes.assign(data + at, data + end);
    }
    return in;
}

void WriteDisk(const std::string& dir, const Disk& disk) {
    for (const auto& [index, e] : disk) {
        const std::string path = dir + "/" + e.name;
        if (e.directory) {
            std::error_code ec;
            std::filesystem::create_directory(path, ec);
            Check(!ec, "cannot create directory " + path);
        } else {
            kor::fuzz::WriteHostFile(path, e.bytes);
        }
    }
}

void CheckDisk(const std::string& dir, const Disk& want, const char* stage) {
    std::map<std::string, const Entry*> by_name;
    for (const auto& [index, e] : want) by_name[e.name] = &e;
    size_t seen = 0;
    for (const auto& f : std::filesystem::directory_iterator(dir)) {
        const std::string name = f.path().filename().string();
        auto it = by_name.find(name);
        Check(it != by_name.end(), std::string(stage) + ": unexpected file " + name);
        const Entry& e = *it->second;
        Check(f.is_directory() == e.directory, std::string(stage) + ": wrong kind of entry " + name);
        if (!e.directory) {
            const Bytes got = kor::fuzz::ReadHostFile(f.path().string());
            Check(got == e.bytes, std::string(stage) + ": " + name + " holds " + std::to_string(got.size()) +
                                      " bytes, not the " + std::to_string(e.bytes.size()) + " expected, or other bytes");
        }
        ++seen;
    }
    Check(seen == want.size(), std::string(stage) + ": a file is missing");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string& dir = kor::fuzz::ScratchDir();
    kor::fuzz::EmptyScratchDir();
    const Input in = Parse(data, size);
    WriteDisk(dir, in.disk);

    Expected want;
    want.disk = in.disk;
    if (in.pairplay) ModelPairplay(want);
    else ModelPairhost(want);
    Expected after_split = want;

    // The data directory in the system's form, as a command line gives it.
    const std::string data_dir = dir + "\\";
    std::ostringstream console;
    bool stopped = false;
    try {
        if (in.pairplay) {
            const int16_t count = kor::CollectPlayerFiles(data_dir);
            kor::SplitIntoPairs(data_dir, data_dir + kor::kPlayerScratchFileName, count, console);
        } else {
            kor::BattleFile host = kor::OpenBattleFile(data_dir + kor::kHostFileName);
            const int16_t count = kor::ReadCount(host);
            kor::CloseBattleFile(host);
            kor::SplitIntoPairs(data_dir, data_dir + kor::kHostFileName, count, console);
        }
    } catch (const kor::FatalError& e) {
        Check(!e.message.empty(), "a stop without a message");
        kor::fuzz::Say(std::string("splitter stopped: ") + e.what());
        stopped = true;
    }
    Check(stopped == want.split_stops, stopped ? "the splitter stopped unexpectedly" : "the splitter did not stop");
    Check(console.str() == want.console, "progress lines differ:\n" + console.str() + "--- expected:\n" + want.console);
    CheckDisk(dir, after_split.disk, "after the splitter");

    // The viewer's start-up merge over whatever the splitter left. Pair files
    // whose counts claim thousands of missing records make the merge write as
    // many zero records, one write at a time: that costs a fuzzing run a
    // tenth of a second and shows nothing new, so such inputs skip it (the
    // tests of the merge cover a show file that would overflow).
    if (MergeSize(want.disk) > kMergeLimit) return 0;
    ModelMerge(want);
    static auto viewer = std::make_unique<kor::Viewer>();
    viewer->data_dir = data_dir;
    stopped = false;
    try {
        kor::MergePairFiles(*viewer);
    } catch (const kor::FatalError& e) {
        Check(!e.message.empty(), "a stop without a message");
        kor::fuzz::Say(std::string("merge stopped: ") + e.what());
        stopped = true;
    }
    Check(stopped == want.merge_stops, stopped ? "the merge stopped unexpectedly" : "the merge did not stop");
    CheckDisk(dir, want.disk, "after the merge");
    kor::fuzz::Say(std::to_string(want.disk.size()) + " names in the directory, " +
                   std::to_string(std::count(want.console.begin(), want.console.end(), '\n')) + " progress lines");
    return 0;
}
