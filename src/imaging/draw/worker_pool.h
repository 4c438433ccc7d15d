#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vel {

// A fixed set of worker threads, made once, that run the items of one job in
// parallel; the calling thread works on the job too. Jobs from one caller at a
// time (the main thread).
class TWorkerPool {
public:
  // The process's pool, sized to the machine's cores.
  static TWorkerPool& Shared();

  explicit TWorkerPool(int32_t threads);
  ~TWorkerPool();
  TWorkerPool(const TWorkerPool&) = delete;
  TWorkerPool& operator=(const TWorkerPool&) = delete;

  // How many threads work on a job, the caller included; worker numbers run 0 .. Size() - 1.
  int32_t Size() const { return int32_t(threads_.size()) + 1; }

  // Calls job(worker, item) once for every item 0 .. count - 1 and returns when
  // all calls have returned. The caller is worker 0. A call that throws ends
  // the job: the items not yet begun are skipped, and once the others have
  // returned the first exception is thrown here, on the caller's thread.
  void Run(int32_t count, const std::function<void(int32_t worker, int32_t item)>& job);

private:
  void WorkerLoop(std::stop_token stop, int32_t worker);
  void Work(int32_t worker) noexcept;

  std::mutex mutex_;
  std::condition_variable_any wake_;
  std::condition_variable done_;
  const std::function<void(int32_t, int32_t)>* job_ = nullptr; // guarded by mutex_
  uint64_t generation_ = 0;                                    // guarded by mutex_
  int32_t busy_ = 0;                                           // guarded by mutex_: workers inside the job
  int32_t count_ = 0;                                          // guarded by mutex_
  std::exception_ptr failure_;                                 // guarded by mutex_: the job's first exception
  std::atomic<int32_t> next_{0};
  std::vector<std::jthread> threads_;
};

} // namespace vel
