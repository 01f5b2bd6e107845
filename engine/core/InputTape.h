#pragma once
// Everything a frame takes from outside the program passes here: the frame's real seconds, the
// devices' axes and buttons, presses on the interface, focus, and the few commands a player or a
// script gives the game (the autopilot). Recording writes each down at the frame it reaches;
// playing gives the recorded ones back at the same frames and shuts the live ones out, so a run
// plays again exactly, whatever the frame times of the machine that plays it.
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace eng {

struct TapeEvent {
  enum class Kind : uint8_t { Axis, Button, PointerDown, PointerMove, PointerUp, Focus, Command, Withhold };
  Kind kind = Kind::Axis;
  uint8_t source = 0;  ///< Axis: the InputSource that set it
  float x = 0, y = 0;  ///< Axis: the value in x; pointer: the screen position; Focus, Withhold: x 1 = on
  std::string name;    ///< Axis, Button: its name; Command: "name argument"

  bool operator==(const TapeEvent&) const = default;
};

struct TapeFrame {
  double seconds = 0;   ///< the frame's real seconds, as the engine took them
  double realtime = 0;  ///< real seconds since start at this frame
  std::vector<TapeEvent> events;  ///< what arrived from outside before it

  bool operator==(const TapeFrame&) const = default;
};

/// The run's state every few frames: where the player was, for a ghost to follow, and a check
/// that a replay goes the same way.
struct TapeMark {
  uint32_t frame = 0;  ///< index into the recording's frames
  float x = 0, y = 0, z = 0, yaw = 0;
  float playSeconds = 0;  ///< scaled seconds since the level started
  float progress = 0;     ///< 0..1 of the way to the goal
  uint8_t riding = 0;     ///< 1 while in the car

  bool operator==(const TapeMark&) const = default;
};

/// The engine's clock state when a recording starts: a replay starts from exactly it.
struct TapeClockState {
  int64_t frameCount = 0;  ///< frames run before the first recorded one
  double time = 0, fixedTime = 0, physicsAccumulator = 0;
  float timeScale = 1;

  bool operator==(const TapeClockState&) const = default;
};

struct TapeHeader {
  std::string build;         ///< the game's version that recorded it
  uint64_t contentHash = 0;  ///< hash of the world's data it was played in
  int level = -1;            ///< 0-based
  int screenWidth = 1280, screenHeight = 720;
  std::string outcome;     ///< "complete", "fail" or "quit"
  float playSeconds = 0;   ///< scaled seconds from the level's start to its end
  TapeClockState clock;
  std::vector<std::pair<std::string, int>> prefs;  ///< stored settings when it started
  /// Small files of the config folder as they were (the player's settings file): name, bytes.
  std::vector<std::pair<std::string, std::string>> configFiles;

  bool operator==(const TapeHeader&) const = default;
};

struct Recording {
  TapeHeader header;
  std::vector<TapeFrame> frames;
  std::vector<TapeMark> marks;

  bool operator==(const Recording&) const = default;
};

class InputTape {
 public:
  enum class Mode { Idle, Recording, Playing };

  /// Longest recording kept, frames (an hour at 60 fps); a longer run stops being written down.
  static constexpr size_t kMaxFrames = 216000;

  Mode mode() const { return mode_; }
  bool recording() const { return mode_ == Mode::Recording; }
  bool playing() const { return mode_ == Mode::Playing; }

  /// Live input passes here before it is applied. Recording writes it down; playing refuses it
  /// (false: the recorded input stands in), except while the tape itself feeds it back. Presses
  /// and buttons that an overlay takes (an ad over the game, see withhold) are not the run's and
  /// are not written down.
  bool takeLive(TapeEvent event);
  /// An overlay rose over the game (true) or went: the run sees no input meanwhile, and a replay,
  /// which has no overlay, withholds it over the same frames.
  void withhold(bool withheld);

  /// Starts writing down, the frame now running being the first. `held` are the axes held at
  /// that moment (a key pressed in the menus still moves the player).
  void startRecording(TapeHeader header, std::vector<TapeEvent> held);
  /// Stops and hands over what was written; an empty recording when none was running.
  Recording finishRecording();
  /// Recording: keeps `m` (its frame set to the current one). Playing: compares it with the
  /// recorded mark of this frame; false when the run went another way.
  bool mark(TapeMark m);
  /// Frames written or played so far in this recording, the current one included.
  uint32_t frameIndex() const { return uint32_t(frameIndex_); }
  const Recording& current() const { return tape_; }

  /// Plays `recording` from the next frame on.
  void play(Recording recording);
  /// The recording's last frame has begun: once it ends, live input takes over again.
  bool played() const { return played_; }
  /// The first frame where the replay went another way than the recording, or -1.
  int64_t divergedAt() const { return divergedAt_; }
  /// The game saw the replay go another way in the current frame (an end the recording lacks).
  void noteDivergence() {
    if (divergedAt_ < 0) divergedAt_ = frameIndex_;
  }

  /// Called by the engine as each frame begins, with the frame's seconds and real time as the
  /// clock gave them. Playing, both become the recorded ones, and the frame's recorded events are
  /// returned for the engine to feed back (between beginFeed and endFeed).
  const std::vector<TapeEvent>& beginFrame(double& seconds, double& realtime);
  void beginFeed() { feeding_ = true; }
  void endFeed() { feeding_ = false; }

 private:
  Mode mode_ = Mode::Idle;
  Recording tape_;
  TapeFrame now_;                   // the running frame as it was taken
  std::vector<TapeEvent> pending_;  // live input since the running frame began
  // The last value written down per (source, axis): a key held for a second is one event.
  std::map<std::pair<uint8_t, std::string>, float> axes_;
  int64_t frameIndex_ = -1;
  size_t nextMark_ = 0;
  bool feeding_ = false, played_ = false, withheld_ = false;
  int64_t divergedAt_ = -1;
  std::vector<TapeEvent> none_;
};

}  // namespace eng
