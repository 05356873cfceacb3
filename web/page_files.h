#pragma once
// The game's own files (font, pictures, weapon tables) in the page's folder,
// read as korsim reads them: read only, a missing one reading as zeros. The
// page plays one battle at a time in a file system of its own, which has no
// unnamed private files, so the picture round trip goes to "temp.jex" in that
// folder.
//
// A show opens these files thousands of times (the weapon tables anew for
// every load, the picture file and the scratch file for every picture), and
// in the in-memory file system each opening by name walks the whole path in
// JavaScript. So each viewer opens them once, here, and keeps them open for
// its whole life; the page writes the folder before it asks for a battle and
// changes nothing in it while one is played.
#include <string>

#include "common/game_files.h"

namespace korweb {

kor::GameFiles PageGameFiles(const std::string& dir);

}  // namespace korweb
