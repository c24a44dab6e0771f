// The threads that run the page's commands off the main thread. Serial tasks
// run one at a time in submission order on one thread (writes and commands
// whose order matters); parallel tasks run on a small pool, each only after
// every serial task submitted before it has finished, so a read never
// overtakes an earlier save. The destructor drops tasks not yet started and
// waits for running ones.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace quorvel::shell {

class WorkerPool {
 public:
  enum class Order { Serial, Parallel };

  explicit WorkerPool(std::size_t parallel_threads);
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  void submit(Order order, std::function<void()> task);

 private:
  void work_serial();
  void work_parallel();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> serial_;
  // Each parallel task with the number of serial tasks that must finish first.
  std::deque<std::pair<std::uint64_t, std::function<void()>>> parallel_;
  std::uint64_t serial_submitted_ = 0;
  std::uint64_t serial_finished_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace quorvel::shell
