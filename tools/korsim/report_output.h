#pragma once
// Where korsim's report goes: standard output, one whole line at a time.
// Each line is handed to the system as soon as it is made, in full (no block
// of lines is held back in a buffer), and a signal that ends the run
// (interrupt, hang-up, terminate) waits for a line being written to be out
// in full. So a report cut short, in a terminal, a file or a pipe, always
// ends on a whole line.
#include <string_view>

#include "viewer/report/battle_report.h"

namespace korsim {

// Puts those rules in place for the run: called once, before anything is
// written or any worker started.
void KeepReportLinesWhole();

// The table's characters: UTF-8 where the character set of the locale that
// the environment names (LC_ALL, LC_CTYPE, LANG) is UTF-8, plain ASCII
// anywhere else (LC_ALL=C, say).
kor::report::Charset ReportCharset();

// Writes the line and its line end. A closed pipe (korsim ... | head) ends
// the run at once and quietly, by SIGPIPE, as other command-line tools end
// there. Any other failure (a full disk) is told on standard error, once,
// and returns false: the report cannot go on.
bool WriteReportLine(std::string_view line);

}  // namespace korsim
