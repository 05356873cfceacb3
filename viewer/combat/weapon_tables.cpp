#include "viewer/combat/weapon_tables.h"

#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "common/binary_file.h"
#include "viewer/viewer.h"

namespace kor {

namespace {

// Reads record `type` (1..10) of a weapon table into `buffer`. Any other type
// reads nothing, so the buffer keeps whatever was loaded last. Each load
// takes the file as it is now: opened anew (created empty when missing,
// read-only when it is write-protected; bytes beyond its end arrive as
// zeros), unless it still has the stamp of the copy taken at an earlier
// load. A show loads a table for every shot, so the copy saves an open and a
// read each time.
template <typename Record>
void LoadWeaponRecord(const Viewer& v, const char* file_name, int16_t type, Record& buffer, WeaponTableCopy& copy) {
    if (type < 1 || type > 10) return;
    const std::string path = v.ResourcePath(file_name);
    if (!copy.stamp || StampOfFile(path) != copy.stamp) {
        BinaryFile f = OpenBinaryFile(path);
        // Taken before the read: a change made after it gives another stamp.
        const std::optional<FileStamp> stamp = f.stamp();
        f.read_at(0, std::span<unsigned char>(copy.bytes.data(), 10 * sizeof(Record)));
        f.close();
        copy.stamp = stamp && SettledBefore(*stamp, RealTimeNs()) ? stamp : std::nullopt;
    }
    std::memcpy(&buffer, copy.bytes.data() + size_t(type - 1) * sizeof(Record), sizeof(Record));
}

}  // namespace

void LoadBeamSpec(Viewer& v, int16_t type) { LoadWeaponRecord(v, "BEAMSPEC.DAT", type, v.beam_spec, v.beam_table); }

void LoadTorpSpec(Viewer& v, int16_t type) { LoadWeaponRecord(v, "TORPSPEC.DAT", type, v.torp_spec, v.torp_table); }

}  // namespace kor
