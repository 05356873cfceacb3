/*
 * Forces buffered report text out before testing the stream, so late write failures throw too.
 */
#include "splitters/finish_report.h"

#include "common/fatal_error.h"

namespace kor {

void FinishReport(std::ostream& out) {
    out.flush();
    if (!out) throw FatalError("Cannot write to standard output", "the pair files are complete");
}

}  // namespace kor
