#pragma once
// Private to engine/net: worker threads that decode downloaded pictures, so a
// slow or hostile picture never holds the frame loop. The main thread hands a
// job over and polls it; it never waits on one.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/net/PictureDecoder.h"

namespace eng {

struct PictureJob {
  std::string bytes;
  std::string source;
  PictureLimits limits;
  /// Set by the main thread to make a running decode give up.
  std::atomic<bool> cancel{false};
  /// Set by the worker once `result` is written.
  std::atomic<bool> finished{false};
  /// Steady-clock nanoseconds at which a worker took the job, 0 while it waits.
  std::atomic<int64_t> startedNs{0};
  DecodedPicture result;

  /// The decode started more than its budget (plus `graceSeconds`) ago and has not finished.
  bool overdue(double graceSeconds) const;
};

class PictureQueue {
 public:
  explicit PictureQueue(int threads) : threadCount_(threads) {}
  ~PictureQueue();
  PictureQueue(const PictureQueue&) = delete;
  PictureQueue& operator=(const PictureQueue&) = delete;

  /// Queues a decode of `bytes` under `limits`; the workers start on first use.
  std::shared_ptr<PictureJob> submit(std::string bytes, std::string source);
  /// The same under limits of its own.
  std::shared_ptr<PictureJob> submit(std::string bytes, std::string source, const PictureLimits& jobLimits);

  /// Limits of the jobs submitted from now on.
  PictureLimits limits;

 private:
  void work();

  int threadCount_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::shared_ptr<PictureJob>> waiting_;
  std::vector<std::thread> threads_;
  bool stopping_ = false;
};

}  // namespace eng
