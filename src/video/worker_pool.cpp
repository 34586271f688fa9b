/*
 * Runs numbered jobs on a fixed set of threads together with the calling thread. parallel_for
 * stores the job, context and count, raises generation_ and wakes the workers. Each thread,
 * including the caller as slot 0, claims job numbers from next_job_ until they run out. The caller
 * then spins until unfinished_ and busy_workers_ are both zero. A single shared pool is made on
 * first use.
 */
#include "video/worker_pool.h"

#include <cstdlib>
#include <memory>
#include <thread>
#include <unistd.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
// A spin hint on x86; other targets yield the thread.
#define VELTO_PAUSE() _mm_pause()
#else
#define VELTO_PAUSE() std::this_thread::yield()
#endif

// Workers get slots 1 to n, and slot 0 is left for the calling thread.
WorkerPool::WorkerPool(int workers) {
    if (workers < 0) workers = 0;
    if (workers > kMaxFilterWorkers) workers = kMaxFilterWorkers;
    for (int i = 0; i < workers; i++) {
        starts_[i] = Start{this, i + 1};
        // A thread that cannot be started ends the start-up; the ones
        // already running stay.
        if (pthread_create(&threads_[i], nullptr, &WorkerPool::thread_entry, &starts_[i]) != 0) break;
        // Counts only the threads that started, so the destructor joins exactly those.
        worker_count_ = i + 1;
    }
}

void* WorkerPool::thread_entry(void* arg) {
    const Start* start = static_cast<const Start*>(arg);
    start->pool->worker_main(start->slot);
    return nullptr;
}

WorkerPool::~WorkerPool() {
    // quit_ is set before generation_ is raised, so each woken worker sees it and returns.
    quit_.store(true, std::memory_order_release);
    generation_.fetch_add(1, std::memory_order_acq_rel);
    generation_.notify_all();
    for (int i = 0; i < worker_count_; i++) pthread_join(threads_[i], nullptr);
}

void WorkerPool::run_jobs(int slot) {
    for (;;) {
        // fetch_add hands out each job number once across all threads.
        int j = next_job_.fetch_add(1, std::memory_order_acq_rel);
        if (j >= count_) return;
        job_(context_, j, slot);
        unfinished_.fetch_sub(1, std::memory_order_acq_rel);
    }
}

void WorkerPool::worker_main(int slot) {
    uint32_t seen = 0;
    for (;;) {
        generation_.wait(seen, std::memory_order_acquire);
        uint32_t now = generation_.load(std::memory_order_acquire);
        // A worker runs only when the generation has actually moved past the one it last handled.
        if (now == seen) continue;
        seen = now;
        if (quit_.load(std::memory_order_acquire)) return;
        run_jobs(slot);
        busy_workers_.fetch_sub(1, std::memory_order_acq_rel);
    }
}

void WorkerPool::parallel_for(ParallelJob job, void* context, int count) {
    if (count <= 0) return;
    job_ = job;
    context_ = context;
    count_ = count;
    next_job_.store(0, std::memory_order_relaxed);
    unfinished_.store(count, std::memory_order_relaxed);
    // The caller also waits for every worker to leave run_jobs, so no worker is still reading
    // these fields when the next call overwrites them.
    busy_workers_.store(worker_count_, std::memory_order_relaxed);
    if (worker_count_ > 0) {
        generation_.fetch_add(1, std::memory_order_acq_rel);
        generation_.notify_all();
    }
    // With no workers, every job runs here on the calling thread.
    run_jobs(0);
    while (unfinished_.load(std::memory_order_acquire) != 0 || busy_workers_.load(std::memory_order_acquire) != 0)
        VELTO_PAUSE();
}

int filter_worker_count_from_environment() {
    long n;
    if (const char* v = std::getenv("VELTO_THREADS")) {
        // Base 0 also accepts hex and octal forms; without the variable, two fewer than the online
        // processors are used, clamped to 0-kMaxFilterWorkers.
        n = std::strtol(v, nullptr, 0);
    } else {
        n = sysconf(_SC_NPROCESSORS_ONLN) - 2;
    }
    if (n < 0) n = 0;
    if (n > kMaxFilterWorkers) n = kMaxFilterWorkers;
    return static_cast<int>(n);
}

namespace {
std::unique_ptr<WorkerPool> g_pool;
}

WorkerPool& filter_pool() {
    if (!g_pool) g_pool = std::make_unique<WorkerPool>(filter_worker_count_from_environment());
    return *g_pool;
}

void parallel_for(ParallelJob job, void* context, int count) { filter_pool().parallel_for(job, context, count); }

void filter_pool_restart(int workers) {
    // Resetting first joins the old threads before the new pool starts its own.
    g_pool.reset();
    g_pool = std::make_unique<WorkerPool>(workers);
}
