#include "imaging/draw/worker_pool.h"

#include <pthread.h>

#include <algorithm>
#include <utility>

namespace vel {

TWorkerPool& TWorkerPool::Shared() {
  static TWorkerPool pool(int32_t(std::clamp(std::thread::hardware_concurrency(), 1u, 16u)) - 1);
  return pool;
}

TWorkerPool::TWorkerPool(int32_t threads) {
  for (int32_t i = 0; i < threads; ++i)
    threads_.emplace_back([this, i](std::stop_token stop) { WorkerLoop(stop, i + 1); });
}

TWorkerPool::~TWorkerPool() {
  for (auto& thread : threads_) thread.request_stop();
  wake_.notify_all();
  threads_.clear();
}

void TWorkerPool::Work(int32_t worker) noexcept {
  const auto& job = *job_;
  for (int32_t item = next_.fetch_add(1); item < count_; item = next_.fetch_add(1)) {
    try {
      job(worker, item);
    } catch (...) {
      // The first failure goes to the caller once every worker is out of the
      // job; the items nobody took yet are left undone.
      std::lock_guard lock(mutex_);
      if (!failure_) failure_ = std::current_exception();
      next_.store(count_);
    }
  }
}

void TWorkerPool::WorkerLoop(std::stop_token stop, int32_t worker) {
  // Named so that profilers and the idle benchmark tell the workers apart.
  pthread_setname_np(pthread_self(), "vel-draw");
  uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    if (!wake_.wait(lock, stop, [&] { return generation_ != seen && job_ != nullptr; })) return;
    seen = generation_;
    ++busy_;
    lock.unlock();
    Work(worker);
    lock.lock();
    if (--busy_ == 0) done_.notify_all();
  }
}

void TWorkerPool::Run(int32_t count, const std::function<void(int32_t worker, int32_t item)>& job) {
  if (count <= 0) return;
  if (threads_.empty() || count == 1) {
    for (int32_t item = 0; item < count; ++item) job(0, item);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    job_ = &job;
    count_ = count;
    next_.store(0);
    ++generation_;
  }
  wake_.notify_all();
  Work(0);
  std::unique_lock lock(mutex_);
  // Every item has been taken once next_ passed count_; wait for the workers still drawing.
  done_.wait(lock, [&] { return busy_ == 0; });
  job_ = nullptr;
  if (failure_) std::rethrow_exception(std::exchange(failure_, nullptr));
}

} // namespace vel
