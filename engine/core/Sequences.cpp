// Timed sequences: the scheduler that owns coroutine frames and resumes them.
#include <algorithm>
#include <cassert>

#include "engine/core/Engine.h"

namespace eng {


void Task::promise_type::unhandled_exception() {
  logError("A timed sequence threw an exception; it has been stopped");
}

void detail::suspendRunningSequence(std::coroutine_handle<> h, WaitKind kind, double seconds,
                                    std::function<bool()> condition) {
  Engine* e = Engine::active();
  assert(e && "co_await on an engine wait needs a running eng::Engine");
  e->suspendRunning(h, kind, seconds, std::move(condition));
}

// Stores the wait in the Sequence that resume() marked as running; resumeSequences() later tests
// it.
void Engine::suspendRunning(std::coroutine_handle<> h, detail::WaitKind kind, double seconds,
                            std::function<bool()> cond) {
  assert(running_ && "co_await on an engine wait outside a sequence: start it with Component::startCoroutine()");
  Sequence& s = *running_;
  // Inside a nested Task this is the inner coroutine's handle, so resuming goes straight to the
  // innermost step. When that step ends, its final awaiter passes control back to the parent.
  s.resumePoint = h;
  s.kind = kind;
  s.condition = std::move(cond);
  s.setFrame = time_.frameCount;
  if (kind == detail::WaitKind::ScaledTime) s.until = time_.time + seconds;
  else if (kind == detail::WaitKind::RealTime) s.until = time_.realtimeSinceStartup + seconds;
}

// Runs the task at once up to its first wait, before returning. A result of 0 means nothing was
// started.
CoroutineId Engine::startSequence(Component& owner, Task task) {
  if (!task.valid()) return 0;
  if (!owner.object_->activeInHierarchy_ || owner.object_->destroyRequested_) {
    log_.error("Timed sequence not started: object '" + owner.object_->path() + "' is inactive");
    return 0;
  }
  auto seq = std::make_unique<Sequence>();
  seq->id = nextSequenceId_++;
  seq->owner = &owner;
  seq->root = task.release();
  seq->resumePoint = seq->root;
  Sequence& s = *seq;
  sequences_.push_back(std::move(seq));
  CoroutineId id = s.id;
  resume(s);
  return id;
}

void Engine::resume(Sequence& s) {
  // Sequences can nest: if A starts B, running_ is B until B suspends and then A again, so A's
  // next co_await is recorded on A.
  Sequence* outer = running_;
  running_ = &s;
  s.running = true;
  s.resumePoint.resume();
  s.running = false;
  running_ = outer;
  // Completion is judged by the root, because resumePoint may belong to a nested step that has
  // already ended.
  if (s.root.done()) s.dead = true;
  if (s.dead && s.root) {
    s.root.destroy();  // frees the frame and, through its locals, any nested step
    s.root = {};
  }
}

void Engine::stopSequence(Component& owner, CoroutineId id) {
  for (auto& s : sequences_)
    if (s->id == id && s->owner == &owner && !s->dead) {
      // A coroutine frame must not be destroyed while it executes. A running sequence is therefore
      // only marked here, and resume() frees it once control comes back.
      s->dead = true;
      if (!s->running && s->root) {
        s->root.destroy();
        s->root = {};
      }
    }
}

void Engine::stopSequencesOf(const Component& owner) {
  for (auto& s : sequences_) {
    if (s->owner != &owner || s->dead) continue;
    s->dead = true;
    // A sequence that stops itself (it deactivated its own object) is freed when it suspends.
    if (!s->running && s->root) {
      s->root.destroy();
      s->root = {};
    }
  }
}

size_t Engine::runningSequenceCount() const {
  return size_t(std::count_if(sequences_.begin(), sequences_.end(), [](auto& s) { return !s->dead; }));
}

void Engine::resumeSequences(bool endOfFrame) {
  // Sequences started during this pass already ran to their first wait.
  size_t n = sequences_.size();
  for (size_t i = 0; i < n; ++i) {
    // Resuming may start sequences and reallocate the vector, hence the index loop. The reference
    // stays valid because each Sequence has its own heap allocation.
    Sequence& s = *sequences_[i];
    if (s.dead || s.running) continue;
    bool isEnd = s.kind == detail::WaitKind::EndOfFrame;
    if (isEnd != endOfFrame) continue;
    // A wait set in frame 10 is first tested in frame 11. End-of-frame waits are exempt, as they
    // may finish in the frame that set them.
    if (!isEnd && s.setFrame >= time_.frameCount) continue;
    bool ready = false;
    switch (s.kind) {
      case detail::WaitKind::NextFrame: ready = true; break;
      case detail::WaitKind::EndOfFrame: ready = true; break;
      // The small tolerance absorbs rounding: sixty added steps of 1/60 s may land just below 1.0,
      // which would cost a one-second wait an extra frame.
      case detail::WaitKind::ScaledTime: ready = time_.time >= s.until - 1e-9; break;
      case detail::WaitKind::RealTime: ready = time_.realtimeSinceStartup >= s.until - 1e-9; break;
      case detail::WaitKind::Condition: ready = s.condition && s.condition(); break;
    }
    if (s.dead) continue;  // the condition stopped it
    if (ready) resume(s);
  }
  compactSequences();
}

void Engine::compactSequences() {
  // A dead sequence that is still running stays, since resume() further up the stack is still
  // using it.
  std::erase_if(sequences_, [](const std::unique_ptr<Sequence>& s) { return s->dead && !s->running; });
}

}  // namespace eng
