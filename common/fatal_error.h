#pragma once
// The one error with which every program of the tool set stops: it carries the
// system's own message ("Path not found", "Bad record number", "Illegal function
// call", ...) and, apart from it, a detail such as the path concerned.
#include <stdexcept>
#include <string>

namespace kor {

struct FatalError : std::runtime_error {
    std::string message;  // the system's own words, exactly as they stand
    std::string detail;   // what it concerns (a path, a value); may be empty

    explicit FatalError(std::string msg, std::string det = {})
        : std::runtime_error(det.empty() ? msg : msg + ": " + det),
          message(std::move(msg)), detail(std::move(det)) {}
};

// Thrown by end_program and by closing the window: the run ends normally.
struct EndProgram {
    int status = 0;
};

}  // namespace kor
