#pragma once
// The end of a splitter's progress report on standard output. The pair files
// are complete by then; a report that could not be written (a full disk, a
// failing device) must not end the program as if all were well.
#include <ostream>

namespace kor {

// Flushes `out`; when any of the report could not be written, stops with
// FatalError("Cannot write to standard output", ...).
void FinishReport(std::ostream& out);

}  // namespace kor
