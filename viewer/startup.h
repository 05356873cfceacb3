#pragma once
#include <string>

#include "viewer/viewer.h"

namespace kor {

// Builds "kor.svr" in DataDir from every pair file present, in pair order.
void MergePairFiles(Viewer& v);
// Start-up steps: tables zero, DataDir from the command-line text, the screen
// opened with the start-up colours, the font loaded, the pair files merged.
void StartViewer(Viewer& v, const std::string& command_line_text);
// The endless loop of the browser and the show; leaves through EndProgram.
[[noreturn]] void RunMainLoop(Viewer& v);

}  // namespace kor
