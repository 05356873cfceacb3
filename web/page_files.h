#pragma once
// The game's own files (font, pictures, weapon tables) in the page's folder,
// read as korsim reads them: read only, a missing one reading as zeros. The
// page plays one battle at a time in a file system of its own, which has no
// unnamed private files, so the picture round trip goes to "temp.jex" in that
// folder.
#include <string>

#include "common/game_files.h"

namespace korweb {

kor::GameFiles PageGameFiles(const std::string& dir);

}  // namespace korweb
