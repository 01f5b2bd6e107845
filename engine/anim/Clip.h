#pragma once
// Keyframed clips and the library they are read from (assets/anim/clips.json).
// A clip turns bones by Euler angles at key times and may move the root; keys are
// joined by a Catmull-Rom curve (or straight lines), looped clips wrap around.
// A mirrored clip authors only its left limbs: the right ones play the left
// ones half a cycle later, turned the other way about Y and Z.
//
// A clip: {name, length seconds [0.05..60] (default 1), loop (default true), mirror,
// interpolation ("linear" or a curve), keys: [{t [0..1] of the length, bones: {Bone:
// [pitch, yaw, roll] degrees, each [-360..360]}, root: [x, y, z] fractions of the height,
// each [-1..1]}]}. A number outside its range is warned about with its place and clamped;
// a key outside the clip's length is skipped.
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/anim/Skeleton.h"
#include "engine/core/Math.h"

namespace eng {
class Json;
}

namespace eng::anim {

struct Track {
  int bone = -1;
  std::vector<float> times;
  /// Pitch, yaw, roll in degrees, as Quat::euler takes them.
  std::vector<Vec3> angles;
};

struct Clip {
  std::string name;
  /// Seconds; for a locomotion cycle, one full stride of both feet.
  float length = 1;
  bool loop = true;
  /// Keys joined by straight lines instead of a curve.
  bool linear = false;
  std::vector<Track> tracks;
  /// Root move in fractions of the person's height, keyed like a track (times in `rootTimes`).
  std::vector<float> rootTimes;
  std::vector<Vec3> rootOffsets;
};

/// Writes the clip's pose at `time` seconds (wrapped for looped clips, held at the ends
/// otherwise) into `pose`, which must have one rotation per bone. Bones the clip does not
/// key are left at rest. `height` scales the root move.
void sampleClip(const Clip& clip, float time, float height, Pose& pose);

/// Blends `b` into `a` by `weight` (0 keeps a, 1 gives b), per bone the shorter way round.
void blendPose(Pose& a, const Pose& b, float weight);

/// How fast, in metres per second, the standing foot of a locomotion clip moves back
/// under a person of height 1 when the clip plays one cycle per second. A person of height
/// H moving at v m/s plays v / (H * speed) cycles per second for the feet to stay planted.
float footSpeedPerCycle(const Clip& clip, const Skeleton& unitSkeleton);

class ClipLibrary {
 public:
  /// Reads clips from JSON text. Bad entries are skipped with a line in `warnings`; text
  /// that is not a JSON object fails with `error`.
  [[nodiscard]] static std::optional<ClipLibrary> parse(std::string_view json, std::vector<std::string>& warnings,
                                                        std::string& error);
  /// Reads a file as parse() does.
  [[nodiscard]] static std::optional<ClipLibrary> load(const std::string& path, std::vector<std::string>& warnings,
                                                       std::string& error);

  /// The clip named `name`, or null.
  const Clip* find(std::string_view name) const;
  /// The clip an animation state of this name plays: the "states" table first, then the
  /// clip of the state's name in lower case. Null for states with no clip of their own.
  const Clip* clipForState(std::string_view state) const;
  /// Cycle speed of a locomotion clip (see footSpeedPerCycle), measured once at load.
  float footSpeed(const Clip& clip) const;
  size_t size() const { return clips_.size(); }
  const std::vector<Clip>& clips() const { return clips_; }

 private:
  std::vector<Clip> clips_;
  std::unordered_map<std::string, std::string> states_;
  std::vector<float> footSpeeds_;
};

}  // namespace eng::anim
