#include "imaging/draw/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>

namespace vel {
namespace {

// An item that throws, on a worker thread or on the caller's, ends the job
// with that exception on the caller's thread once every call has returned;
// the pool then runs the next job whole.
TEST(WorkerPool, AnItemThatThrowsEndsTheJobOnTheCallersThread) {
  TWorkerPool pool(3);
  for (const bool onCaller : {false, true}) {
    std::atomic<bool> thrown{false};
    std::atomic<int32_t> inside{0};
    const auto job = [&](int32_t worker, int32_t) {
      ++inside;
      if ((worker == 0) == onCaller) {
        --inside;
        thrown = true;
        thrown.notify_all();
        throw std::runtime_error(onCaller ? "on the caller" : "on a worker");
      }
      // The other side waits until the throwing side has had an item.
      thrown.wait(false);
      --inside;
    };
    try {
      pool.Run(1000, job);
      ADD_FAILURE() << "no exception, onCaller " << onCaller;
    } catch (const std::runtime_error& failure) {
      EXPECT_EQ(std::string(failure.what()), onCaller ? "on the caller" : "on a worker");
    }
    EXPECT_EQ(inside.load(), 0) << "a call was still running, onCaller " << onCaller;
    std::atomic<int32_t> done{0};
    pool.Run(100, [&](int32_t, int32_t) { ++done; });
    EXPECT_EQ(done.load(), 100) << onCaller;
  }
}

} // namespace
} // namespace vel
