// The filter workers: a fixed set of threads that share out the rows of the
// expensive scalers and the tone stage with the calling (main) thread.
#pragma once
#include <atomic>
#include <cstdint>
#include <pthread.h>

constexpr int kMaxFilterWorkers = 64;
constexpr int kWorkerScratchBytes = 4096;

// job(context, job number, thread slot): slot 0 is the calling thread,
// 1 .. workers the pool's threads; each slot owns a 4 KB scratch area.
using ParallelJob = void (*)(void* context, int job, int slot);

class WorkerPool {
public:
    // Starts up to `workers` threads (capped at 64); a thread that cannot
    // be started ends the start-up with the ones already running.
    explicit WorkerPool(int workers);
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs job(context, i, slot) for i = 0 .. count - 1 on the workers and
    // the calling thread; returns when every job has finished.
    void parallel_for(ParallelJob job, void* context, int count);
    int workers() const { return worker_count_; }
    uint8_t* scratch(int slot) { return scratch_[slot]; }

private:
    void worker_main(int slot);
    void run_jobs(int slot);

    static void* thread_entry(void* arg);

    pthread_t threads_[kMaxFilterWorkers] = {};
    struct Start {
        WorkerPool* pool;
        int slot;
    };
    Start starts_[kMaxFilterWorkers] = {};
    int worker_count_ = 0;
    ParallelJob job_ = nullptr;
    void* context_ = nullptr;
    int count_ = 0;
    std::atomic<int> next_job_{0};
    std::atomic<int> unfinished_{0};
    std::atomic<int> busy_workers_{0};
    std::atomic<uint32_t> generation_{0};
    std::atomic<bool> quit_{false};
    alignas(64) uint8_t scratch_[kMaxFilterWorkers + 1][kWorkerScratchBytes];
};

// The worker count asked for by VELTO_THREADS (negative counts as 0), or
// the processors minus 2 when it is not set; at most 64.
int filter_worker_count_from_environment();

// The program's pool, started on first use.
WorkerPool& filter_pool();
void parallel_for(ParallelJob job, void* context, int count);
// Tests and benchmarks: replace the pool with one of `workers` threads.
void filter_pool_restart(int workers);
