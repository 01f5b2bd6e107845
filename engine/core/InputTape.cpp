/*
 * Gathers live events in pending_ until beginFrame moves them into the running frame, which is
 * appended to the tape while recording. While playing, beginFrame instead steps through the stored
 * frames, and takeLive accepts events only between beginFeed and endFeed. The frame index ties
 * marks to frames, so mark can store the run's state or compare it with the recorded one.
 */
#include "engine/core/InputTape.h"

#include <cmath>

namespace eng {

bool InputTape::takeLive(TapeEvent event) {
  if (mode_ == Mode::Playing) return feeding_;
  const bool overlayTakes = event.kind == TapeEvent::Kind::Button || event.kind == TapeEvent::Kind::PointerDown ||
                            event.kind == TapeEvent::Kind::PointerMove || event.kind == TapeEvent::Kind::PointerUp;
  if (withheld_ && overlayTakes) return true;
  if (event.kind == TapeEvent::Kind::Axis) {
    // Devices report held axes again and again; only a change is news.
    auto key = std::make_pair(event.source, event.name);
    auto it = axes_.find(key);
    const float before = it == axes_.end() ? 0.0f : it->second;
    // An axis not seen before counts as 0, so a first report of 0 is not written down.
    if (before == event.x) return true;
    axes_[key] = event.x;
  }
  pending_.push_back(std::move(event));
  return true;
}

void InputTape::withhold(bool withheld) {
  if (mode_ == Mode::Playing || withheld == withheld_) return;
  withheld_ = withheld;
  TapeEvent e;
  e.kind = TapeEvent::Kind::Withhold;
  e.x = withheld ? 1.0f : 0.0f;
  pending_.push_back(std::move(e));
}

const std::vector<TapeEvent>& InputTape::beginFrame(double& seconds, double& realtime) {
  if (mode_ == Mode::Playing) {
    const size_t next = size_t(frameIndex_ + 1);
    if (next >= tape_.frames.size()) {
      // Past the last frame the tape goes idle and continues on the live path below, leaving the
      // caller's seconds as they came.
      mode_ = Mode::Idle;
      played_ = true;
    } else {
      frameIndex_ = int64_t(next);
      played_ = next + 1 == tape_.frames.size();  // the last one is being played now
      const TapeFrame& f = tape_.frames[next];
      seconds = f.seconds;
      realtime = f.realtime;
      return f.events;
    }
  }
  now_.seconds = seconds;
  now_.realtime = realtime;
  // The swap hands over what arrived since the last frame; the clear then drops the previous
  // frame's events, which the swap left in pending_.
  now_.events.swap(pending_);
  pending_.clear();
  if (mode_ == Mode::Recording) {
    if (tape_.frames.size() >= kMaxFrames) {
      mode_ = Mode::Idle;  // kept as it stands; finishRecording still hands it over
    } else {
      tape_.frames.push_back(now_);
      ++frameIndex_;
    }
  }
  return none_;
}

void InputTape::startRecording(TapeHeader header, std::vector<TapeEvent> held) {
  tape_ = Recording{};
  tape_.header = std::move(header);
  TapeFrame first = now_;
  // Held axes go ahead of the frame's own events, so a change to the same axis within that frame
  // still has the last word.
  first.events.insert(first.events.begin(), held.begin(), held.end());
  tape_.frames.push_back(std::move(first));
  frameIndex_ = 0;
  nextMark_ = 0;
  divergedAt_ = -1;
  mode_ = Mode::Recording;
}

Recording InputTape::finishRecording() {
  if (mode_ == Mode::Recording) mode_ = Mode::Idle;
  Recording out = std::move(tape_);
  tape_ = Recording{};
  frameIndex_ = -1;
  return out;
}

bool InputTape::mark(TapeMark m) {
  if (frameIndex_ < 0) return true;
  m.frame = uint32_t(frameIndex_);
  if (mode_ == Mode::Recording) {
    tape_.marks.push_back(m);
    return true;
  }
  if (mode_ != Mode::Playing) return true;
  while (nextMark_ < tape_.marks.size() && tape_.marks[nextMark_].frame < m.frame) ++nextMark_;
  if (nextMark_ >= tape_.marks.size() || tape_.marks[nextMark_].frame != m.frame) {
    if (divergedAt_ < 0) divergedAt_ = frameIndex_;
    return false;
  }
  // Stepping past the matched mark pairs several marks of one frame in order. Only position and
  // riding are compared: 5.0 against 5.0005 passes, against 5.002 it does not.
  const TapeMark& r = tape_.marks[nextMark_++];
  constexpr float kClose = 1e-3f;
  const bool same = std::fabs(r.x - m.x) <= kClose && std::fabs(r.y - m.y) <= kClose &&
                    std::fabs(r.z - m.z) <= kClose && r.riding == m.riding;
  if (!same && divergedAt_ < 0) divergedAt_ = frameIndex_;
  return same;
}

void InputTape::play(Recording recording) {
  tape_ = std::move(recording);
  // beginFrame adds one before it reads, so -1 makes frame 0 the first played.
  frameIndex_ = -1;
  nextMark_ = 0;
  divergedAt_ = -1;
  played_ = false;
  pending_.clear();
  mode_ = Mode::Playing;
}

}  // namespace eng
