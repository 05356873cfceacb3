#pragma once
// The game's own files (font, pictures, weapon tables) in the page's folder,
// read as korsim reads them: read only, a missing one reading as zeros.
//
// A show opens these files thousands of times (the weapon tables anew for
// every load, the picture file and the scratch file for every picture), and
// in the in-memory file system each opening by name walks the whole path in
// JavaScript. So each viewer reads them once, here, into memory, and every
// picture's round trip stays in memory too; the page writes the folder before
// it asks for a battle.
#include <string>

#include "common/game_files.h"

namespace korweb {

kor::GameFiles PageGameFiles(const std::string& dir);

}  // namespace korweb
