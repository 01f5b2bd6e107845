/*
 * Worker threads take jobs from one deque guarded by mutex_, decode them outside the lock and
 * publish each result through the job's atomic flags. submit() fills a job, queues it and wakes
 * one worker. The submitter keeps a shared pointer and polls finished before it reads result.
 */
#include "engine/net/PictureQueue.h"

namespace eng {

namespace {

int64_t steadyNanoseconds() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace

bool PictureJob::overdue(double graceSeconds) const {
  if (finished.load(std::memory_order_acquire)) return false;
  const int64_t started = startedNs.load(std::memory_order_acquire);
  if (started == 0) return false;
  // With a 2 s budget and a grace of 0.5, this turns true once 2.5 s have passed since a worker
  // took the job.
  return double(steadyNanoseconds() - started) * 1e-9 > limits.seconds + graceSeconds;
}

PictureQueue::~PictureQueue() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    for (auto& job : waiting_) job->cancel = true;
    waiting_.clear();
  }
  wake_.notify_all();
  // A running decode checks its budget and the cancel switch often, so joining is quick.
  for (auto& t : threads_) t.join();
}

std::shared_ptr<PictureJob> PictureQueue::submit(std::string bytes, std::string source) {
  return submit(std::move(bytes), std::move(source), limits);
}

std::shared_ptr<PictureJob> PictureQueue::submit(std::string bytes, std::string source, const PictureLimits& jobLimits) {
  auto job = std::make_shared<PictureJob>();
  job->bytes = std::move(bytes);
  job->source = std::move(source);
  job->limits = jobLimits;
  {
    std::lock_guard lock(mutex_);
    // Threads are added under the same lock, so two submitters cannot start too many.
    waiting_.push_back(job);
    while (int(threads_.size()) < threadCount_) threads_.emplace_back([this] { work(); });
  }
  wake_.notify_one();
  return job;
}

void PictureQueue::work() {
  for (;;) {
    std::shared_ptr<PictureJob> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
      if (stopping_) return;
      job = std::move(waiting_.front());
      waiting_.pop_front();
    }
    // A job cancelled while waiting is dropped here with startedNs still 0, so overdue() stays
    // false for it.
    if (job->cancel) continue;
    job->startedNs.store(steadyNanoseconds(), std::memory_order_release);
    job->result = decodePicture(job->bytes, job->limits, job->source, &job->cancel);
    job->bytes.clear();
    job->bytes.shrink_to_fit();
    // Stored last, with release order: whoever loads true with acquire also sees the whole result.
    job->finished.store(true, std::memory_order_release);
  }
}

}  // namespace eng
