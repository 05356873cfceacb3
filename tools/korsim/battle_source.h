#pragma once
// The battles a korsim run plays: records of its battle file, each changed by
// the run's --set settings before it is played. The file itself is only read.
#include <cstdint>
#include <functional>
#include <iostream>
#include <string>
#include <type_traits>
#include <vector>

#include "common/battle_file.h"
#include "common/fatal_error.h"
#include "tools/korsim/job_runner.h"
#include "viewer/odds/record_fields.h"

namespace korsim {

constexpr int kViewerError = 1;  // korsim's exit status when a show stopped on an error
constexpr int kFileError = 2;    // ... and when the battle file failed

// The battle file failed to deliver a record: the run cannot go on.
struct UnreadableFile {
    std::string message;
};

struct BattleSource {
    const kor::BattleFile& file;
    std::string path;  // as the user named it
    int16_t count;  // the file's count, which the viewer's browser shows
    std::vector<kor::odds::FieldSetting> settings;

    // Battle n as it is played. Safe on any thread: a read is one positioned
    // read of the open file. Throws UnreadableFile.
    kor::BattleRecord Read(int32_t n) const {
        try {
            return kor::odds::WithSettings(kor::ReadRecord(file, n), settings);
        } catch (const kor::FatalError& e) {
            throw UnreadableFile{e.what()};
        }
    }
};

// Runs a report's jobs over `battles` in order (RunInOrder). Returns false
// when the battle file failed to deliver a record, which ends the run and is
// told on standard error after what the report printed so far.
// With a Worker type, as RunInOrder's: work(worker, i).
template <class Result, class Worker = NoWorkerState, class Work>
bool PlayInOrder(const BattleSource& battles, int64_t count, int jobs, const Work& work,
                 const std::function<bool(int64_t, Result&&)>& emit) {
    try {
        if constexpr (std::is_same_v<Worker, NoWorkerState>) {
            RunInOrder<Result>(count, jobs, std::function<Result(int64_t)>(work), emit);
        } else {
            RunInOrder<Result, Worker>(count, jobs, std::function<Result(Worker&, int64_t)>(work), emit);
        }
        return true;
    } catch (const UnreadableFile& e) {
        std::cout.flush();
        std::cerr << "korsim: cannot read " << battles.path << ": " << e.message << "\n";
        return false;
    }
}

}  // namespace korsim
