// The two weapon tables, read one record at a time into the viewer's shared
// buffers: BEAMSPEC.DAT for beams, TORPSPEC.DAT for torpedoes.
#include "viewer/combat/weapon_tables.h"

#include <cstring>

#include "common/binary_file.h"
#include "common/data_dir.h"
#include "common/game_files.h"
#include "viewer/viewer.h"

namespace kor {

namespace {

// Reads record `type` (1..10) of a weapon table into `buffer`. Any other type
// reads nothing, so the buffer keeps whatever was loaded last. The file is
// opened anew for each load, as the game files say (korview creates a missing
// one empty, read-only when it is write-protected; the tools read the run's
// copy); bytes beyond its end arrive as zeros.
template <typename Record>
void LoadWeaponRecord(const Viewer& v, const char* file_name, int16_t type, Record& buffer) {
    if (type < 1 || type > 10) return;
    unsigned char bytes[sizeof(Record)];
    GameFile f = OpenGameFile(v.game_files, file_name);
    f.read_at(int64_t{type - 1} * int64_t{sizeof(Record)}, bytes);
    f.close();
    std::memcpy(&buffer, bytes, sizeof(Record));
}

}  // namespace

void LoadBeamSpec(Viewer& v, int16_t type) { LoadWeaponRecord(v, kBeamSpecFileName, type, v.beam_spec); }

void LoadTorpSpec(Viewer& v, int16_t type) { LoadWeaponRecord(v, kTorpSpecFileName, type, v.torp_spec); }

}  // namespace kor
