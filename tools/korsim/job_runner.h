#pragma once
// korsim's way of using the machine: numbered jobs (battles, or starts of a
// battle) played on several worker threads, their results handed back in job
// order on the calling thread, so that the report is the same, byte for byte,
// whatever the number of workers.
//
// A job builds everything it plays with (its own viewer, and with it the
// viewer's private scratch file) on the worker that runs it, and drops it
// there: workers share nothing but the job counter and the finished results.
// Workers run at most a fixed window of jobs ahead of the last result handed
// back, so memory stays the same however many jobs there are.
#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

namespace korsim {

// The most workers a run may ask for.
constexpr int kMaxJobs = 1024;

// The number of workers when none is asked for: one per core.
int DefaultJobs();

// Not all the workers asked for could be started (the system's limit on
// threads, or the memory for their stacks or their own state): thrown by
// RunInOrder before any job has run, once the workers that did start have
// ended.
struct WorkersUnavailable {
    int asked = 0;
    int started = 0;
    std::string why;  // the system's words
};

// Runs work(0) to work(count - 1) on `jobs` workers (1: one after another on
// the calling thread, no other thread started) and calls emit(i, result) on
// the calling thread for i = 0, 1, 2, ... in order. When emit returns false no
// further job is started and no further result handed back. An exception from
// a job is thrown from here, in its job's turn, after the workers have ended;
// so is one from emit. Throws WorkersUnavailable when the workers cannot be
// started.
//
// With a Worker type, each worker has one Worker of its own, made on its
// thread before its first job and dropped after its last, and work gets it
// with each job: work(worker, i). A job may leave anything in it for the next
// job of the same worker (a viewer to copy a started one into, say).
template <class Result, class Worker>
void RunInOrder(int64_t count, int jobs, const std::function<Result(Worker&, int64_t)>& work,
                const std::function<bool(int64_t, Result&&)>& emit) {
    if (jobs <= 1) {
        Worker own;
        for (int64_t i = 0; i < count; ++i)
            if (!emit(i, work(own, i))) return;
        return;
    }

    // Results of jobs i to i + window - 1, where i is the next one to hand
    // back: job j's result lives in slot j % window until it is handed back.
    // A window of many jobs a worker keeps every worker busy while a long job
    // holds up the order.
    const int64_t window = std::max<int64_t>(64, int64_t{jobs} * 16);
    struct Slot {
        std::optional<Result> result;
        std::exception_ptr failure;
        bool done = false;
    };
    std::vector<Slot> slots(static_cast<size_t>(window));
    std::mutex mutex;
    std::condition_variable result_ready, room_ahead;
    int64_t next_job = 0, next_emit = 0;
    // A run starts in three steps, so that one that cannot start every worker
    // ends before any job has run: the threads are started (`all_started`),
    // then each makes its own state (`ready` of them), then they take jobs
    // (`taking_jobs`).
    bool all_started = false, taking_jobs = false, stop = false;
    int ready = 0, failed = 0;
    // Why a worker could not make its own state: the run ends with it.
    std::exception_ptr worker_failure;

    auto worker = [&] {
        std::optional<Worker> own;
        std::unique_lock lock(mutex);
        room_ahead.wait(lock, [&] { return stop || all_started; });
        if (stop) return;
        lock.unlock();
        try {
            own.emplace();
        } catch (...) {
            lock.lock();
            if (!worker_failure) worker_failure = std::current_exception();
            ++failed;
            result_ready.notify_all();
            return;
        }
        lock.lock();
        ++ready;
        result_ready.notify_all();
        for (;;) {
            room_ahead.wait(lock, [&] {
                return stop || (taking_jobs && (next_job >= count || next_job < next_emit + window));
            });
            if (stop || next_job >= count) return;
            const int64_t i = next_job++;
            lock.unlock();
            Slot done;
            try {
                done.result.emplace(work(*own, i));
            } catch (...) {
                done.failure = std::current_exception();
            }
            done.done = true;
            lock.lock();
            slots[static_cast<size_t>(i % window)] = std::move(done);
            result_ready.notify_one();
        }
    };

    std::vector<std::thread> workers;
    auto end_all = [&] {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        room_ahead.notify_all();
        for (std::thread& t : workers) t.join();
        workers.clear();
    };
    // Ends the workers however this function is left: at the end, when emit
    // asks to stop, or when a result is a failure.
    struct EndWorkers {
        decltype(end_all)& end;
        ~EndWorkers() { end(); }
    } end_workers{end_all};

    const int64_t wanted = std::min<int64_t>(jobs, count);
    std::string why_not_started;
    try {
        workers.reserve(static_cast<size_t>(wanted));
        for (int64_t w = 0; w < wanted; ++w) workers.emplace_back(worker);
    } catch (const std::system_error& e) {
        why_not_started = e.code().message();
    } catch (const std::bad_alloc&) {
        why_not_started = "not enough memory";
    }
    if (!why_not_started.empty()) {
        const int started = int(workers.size());
        end_all();
        throw WorkersUnavailable{jobs, started, why_not_started};
    }
    {
        std::unique_lock lock(mutex);
        all_started = true;
        room_ahead.notify_all();
        result_ready.wait(lock, [&] { return ready + failed == wanted; });
    }
    if (worker_failure) {
        const int started = ready;
        end_all();
        try {
            std::rethrow_exception(worker_failure);
        } catch (const std::bad_alloc&) {
            throw WorkersUnavailable{jobs, started, "not enough memory for each worker's own state"};
        }
    }
    {
        std::lock_guard lock(mutex);
        taking_jobs = true;
    }
    room_ahead.notify_all();
    for (int64_t i = 0; i < count; ++i) {
        Slot slot;
        {
            std::unique_lock lock(mutex);
            Slot& s = slots[static_cast<size_t>(i % window)];
            result_ready.wait(lock, [&] { return s.done; });
            slot = std::move(s);
            s = Slot{};
            next_emit = i + 1;
        }
        room_ahead.notify_all();
        if (slot.failure) std::rethrow_exception(slot.failure);
        if (!emit(i, std::move(*slot.result))) return;
    }
}

struct NoWorkerState {};

template <class Result>
void RunInOrder(int64_t count, int jobs, const std::function<Result(int64_t)>& work,
                const std::function<bool(int64_t, Result&&)>& emit) {
    RunInOrder<Result, NoWorkerState>(
        count, jobs, [&](NoWorkerState&, int64_t i) { return work(i); }, emit);
}

}  // namespace korsim
