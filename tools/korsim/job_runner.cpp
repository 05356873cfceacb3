// The default number of korsim's workers.
#include "tools/korsim/job_runner.h"

#include <sched.h>

namespace korsim {

int DefaultJobs() {
    // The cores this process may run on (taskset narrows them), else all the
    // machine has.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    if (sched_getaffinity(0, sizeof cpus, &cpus) == 0 && CPU_COUNT(&cpus) > 0) return CPU_COUNT(&cpus);
    return std::max(1u, std::thread::hardware_concurrency());
}

}  // namespace korsim
