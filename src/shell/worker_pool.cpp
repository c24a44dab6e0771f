// The serial queue and the parallel pool behind the page's commands.

#include "shell/worker_pool.h"

namespace quorvel::shell {

// The threads start using the mutex, queues and counters at once, so threads_ is declared after
// them. With parallel_threads at 0, parallel tasks would stay queued.
WorkerPool::WorkerPool(std::size_t parallel_threads) {
  threads_.emplace_back([this] { work_serial(); });
  for (std::size_t i = 0; i < parallel_threads; ++i) threads_.emplace_back([this] { work_parallel(); });
}

WorkerPool::~WorkerPool() {
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so that a worker between testing its condition and going to sleep cannot
    // miss the wake-up.
    stopping_ = true;
    serial_.clear();
    parallel_.clear();
  }
  wake_.notify_all();
  for (auto& thread : threads_) thread.join();
}

void WorkerPool::submit(Order order, std::function<void()> task) {
  {
    std::lock_guard lock(mutex_);
    if (order == Order::Serial) {
      serial_.push_back(std::move(task));
      ++serial_submitted_;
    } else {
      // Records how many serial tasks came before: after two serial submissions the task carries 2
      // and waits until serial_finished_ reaches 2.
      parallel_.emplace_back(serial_submitted_, std::move(task));
    }
  }
  // Both kinds of worker share one condition variable, so waking a single thread could pick one
  // that cannot take this task.
  wake_.notify_all();
}

void WorkerPool::work_serial() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !serial_.empty(); });
      if (stopping_) return;
      task = std::move(serial_.front());
      serial_.pop_front();
    }
    // Runs without the lock, so submit and the other workers go on meanwhile. An exception leaving
    // a task would end the program.
    task();
    {
      std::lock_guard lock(mutex_);
      // Counted only after the task has returned; counting at removal would let a later read
      // overtake a running save.
      ++serial_finished_;
    }
    wake_.notify_all();
  }
}

void WorkerPool::work_parallel() {
  for (;;) {
    std::function<void()> task;
    {
      std::unique_lock lock(mutex_);
      // Requirements grow with submission order: the front is the first to be ready.
      wake_.wait(lock,
                 [this] { return stopping_ || (!parallel_.empty() && parallel_.front().first <= serial_finished_); });
      if (stopping_) return;
      task = std::move(parallel_.front().second);
      parallel_.pop_front();
    }
    task();
  }
}

}  // namespace quorvel::shell
