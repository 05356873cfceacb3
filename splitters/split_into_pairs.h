#pragma once
// The pair loop that both splitters share: the records of a source battle file
// are sorted into one pair file per pair of players, a + "vs" + b + ".svr".
#include <cstdint>
#include <ostream>
#include <string>

namespace kor {

// The console's number form: a blank (a minus sign for a negative number),
// the decimal digits, and one more blank.
std::string ConsoleNumber(int16_t n);

// "saving. . . " + pair file name + "   #" + written in the console's number
// form, and the line break.
std::string ProgressLine(const std::string& pair_file_name, int16_t written);

// For the 55 pairs a < b in the order 1-2, 1-3, ..., 1-11, 2-3, ..., 10-11,
// makes records 1 to k of data_dir + the pair file name the k records of the
// source (records 1 to count of source_path) whose two owners are a and b, in
// either order, in source order and unchanged, and prints one progress line
// for each of them. A pair without such records gets no file; a file of its
// name from an earlier run stays as it is. A count of 0 or less writes and
// prints nothing.
//
// The source is read once and each pair file is written in one go. A pair's
// lines are printed, and the console flushed, only after its file is complete
// (records, then count), so when a write stops the run every line printed
// stands for a record that is in place and counted.
void SplitIntoPairs(const std::string& data_dir, const std::string& source_path, int16_t count,
                    std::ostream& console);

}  // namespace kor
