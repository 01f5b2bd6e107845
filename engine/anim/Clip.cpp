/*
 * Turns a JSON clip description into keyframed bone tracks and samples them into poses. Parsing
 * files each key under its bone, optionally mirrors left limbs to the right, then measures the
 * clip's foot speed by sampling it on a one-metre skeleton. Sampling wraps or clamps the time,
 * finds the surrounding keys and interpolates Euler angles before making a quaternion. Clips and
 * foot speeds sit in two parallel vectors, so both must grow together.
 */
#include "engine/anim/Clip.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <sstream>

#include "engine/core/ContentNumber.h"
#include "engine/core/Json.h"

namespace eng::anim {

namespace {

/// The key interval holding `t` and where in it t lies; wraps for looped clips.
struct Span {
  // The value lies between keys i0 and i1; before and after are the outer neighbours that shape
  // the curve. Equal i0 and i1 mean a held key, with nothing to interpolate.
  size_t i0, i1, before, after;
  float u;
};

// Needs at least one key and times in ascending order, as the scan stops at the first later key.
Span findSpan(const std::vector<float>& times, float t, float length, bool loop) {
  const size_t n = times.size();
  Span s{0, 0, 0, 0, 0};
  if (n == 1) return s;
  size_t i = 0;
  while (i + 1 < n && times[i + 1] <= t) ++i;
  if (t < times[0] || i + 1 >= n) {
    if (!loop) {
      s.i0 = s.i1 = s.before = s.after = t < times[0] ? 0 : n - 1;
      return s;
    }
    // Between the last key and the first one of the next cycle.
    const float t0 = times[n - 1], t1 = times[0] + length;
    // With keys at 0.2 and 0.8 in a looped clip of length 1, t = 0.1 becomes 1.1 between 0.8 and
    // 1.2, so u is 0.75.
    const float tt = t < times[0] ? t + length : t;
    s.i0 = n - 1;
    s.i1 = 0;
    s.u = t1 > t0 ? (tt - t0) / (t1 - t0) : 0;
  } else {
    s.i0 = i;
    s.i1 = i + 1;
    s.u = (t - times[i]) / std::max(1e-6f, times[i + 1] - times[i]);
  }
  // A loop takes its outer neighbours from across the seam, so the curve bends smoothly there; a
  // one-shot clip repeats its end key.
  s.before = s.i0 > 0 ? s.i0 - 1 : (loop ? n - 1 : 0);
  s.after = s.i1 + 1 < n ? s.i1 + 1 : (loop ? (s.i1 + 1) % n : n - 1);
  return s;
}

// Passes exactly through p1 at u = 0 and p2 at u = 1; p0 and p3 only set the slopes. Uneven key
// spacing is not accounted for.
Vec3 catmullRom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u) {
  const float u2 = u * u, u3 = u2 * u;
  return (p1 * 2 + (p2 - p0) * u + (p0 * 2 - p1 * 5 + p2 * 4 - p3) * u2 + (p1 * 3 - p0 - p2 * 3 + p3) * u3) * 0.5f;
}

Vec3 sampleKeys(const std::vector<float>& times, const std::vector<Vec3>& values, float t, float length, bool loop,
                bool linear) {
  // A clip without root keys gets a zero offset here, which also keeps findSpan from seeing an
  // empty list.
  if (values.empty()) return {};
  const Span s = findSpan(times, t, length, loop);
  if (s.i0 == s.i1) return values[s.i0];
  if (linear) return lerp(values[s.i0], values[s.i1], s.u);
  return catmullRom(values[s.before], values[s.i0], values[s.i1], values[s.after], s.u);
}

float wrapTime(const Clip& clip, float time) {
  if (!clip.loop) return clamp(time, 0, clip.length);
  float t = std::fmod(time, clip.length);
  // fmod keeps the sign of its input, so a negative time is shifted up into the cycle.
  return t < 0 ? t + clip.length : t;
}

/// Three numbers each held to -limit..limit, in double before they become floats: a float cast
/// of a number past its range is undefined.
Vec3 readVec3(const Json& j, double limit, const std::string& place, std::vector<std::string>& warnings) {
  float v[3];
  for (size_t i = 0; i < 3; ++i)
    v[i] = float(heldToRange(j.item(i).asNumber(), -limit, limit, place + "[" + std::to_string(i) + "]", warnings));
  return {v[0], v[1], v[2]};
}

// Angles are in degrees; root offsets are in metres per metre of the person's height.
constexpr double kMaxAngleDegrees = 360, kMaxRootOffset = 1;

std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

/// Right-side partner of a left bone, for mirrored clips.
int mirrorOf(int bone) {
  // Maps left to right only. The -1 for all other bones keeps a finished right track from being
  // mirrored back.
  switch (bone) {
    case kUpperArmL: return kUpperArmR;
    case kForearmL: return kForearmR;
    case kHandL: return kHandR;
    case kThighL: return kThighR;
    case kShinL: return kShinR;
    case kFootL: return kFootR;
    default: return -1;
  }
}

}  // namespace

// Bones without a track keep what the pose already holds, so callers reset it first. The root
// offset is always overwritten: a keyed 0.05 moves a 1.8 m person by 0.09 m.
void sampleClip(const Clip& clip, float time, float height, Pose& pose) {
  const float t = wrapTime(clip, time);
  for (const Track& tr : clip.tracks) {
    if (tr.bone < 0 || size_t(tr.bone) >= pose.local.size()) continue;
    pose.local[size_t(tr.bone)] = Quat::euler(sampleKeys(tr.times, tr.angles, t, clip.length, clip.loop, clip.linear));
  }
  pose.rootOffset = sampleKeys(clip.rootTimes, clip.rootOffsets, t, clip.length, clip.loop, clip.linear) * height;
}

void blendPose(Pose& a, const Pose& b, float weight) {
  const float w = clamp01(weight);
  for (size_t i = 0; i < a.local.size() && i < b.local.size(); ++i) {
    Quat q = b.local[i];
    // q and -q are the same rotation; flipping the sign makes the blend take the shorter way
    // round.
    if (dot(a.local[i], q) < 0) q = {-q.x, -q.y, -q.z, -q.w};
    const Quat& p = a.local[i];
    a.local[i] = Quat{lerp(p.x, q.x, w), lerp(p.y, q.y, w), lerp(p.z, q.z, w), lerp(p.w, q.w, w)}.normalized();
  }
  a.rootOffset = lerp(a.rootOffset, b.rootOffset, w);
}

// The result is metres per cycle for a person one metre tall, so users multiply it by the real
// height.
float footSpeedPerCycle(const Clip& clip, const Skeleton& unit) {
  // A foot this close to its resting height, per metre of the person's height, stands.
  constexpr float kGroundContact = 0.008f;
  // Sample a cycle at one cycle per second; whichever foot is lower stands, and its
  // backward speed relative to the body is what the ground must make up.
  constexpr int kSamples = 120;
  Pose pose;
  std::vector<RigidTransform> joints;
  std::vector<float> speeds;
  float prevZ[2] = {0, 0};
  for (int i = 0; i <= kSamples; ++i) {
    pose.reset(unit.size());
    sampleClip(clip, clip.length * float(i) / kSamples, 1, pose);
    jointTransforms(unit, pose, joints);
    const Vec3 l = joints[kFootL].position, r = joints[kFootR].position;
    const int standing = l.y <= r.y ? 0 : 1;
    const float z[2] = {l.z, r.z};
    // Only while that foot is on the ground: a running stride spends a while in the air.
    const bool grounded = std::min(l.y, r.y) < unit.restJoints[kFootL].y + kGroundContact;
    // A standing foot slides towards negative z under the body. The cycle counts as one second, so
    // 0.01 m between two samples means 0.01 * 120 = 1.2.
    if (i > 0 && grounded) speeds.push_back((prevZ[standing] - z[standing]) * kSamples);
    prevZ[0] = z[0];
    prevZ[1] = z[1];
  }
  if (speeds.empty()) return 0;
  // The median: the moments the feet change over are not standing still on either.
  std::nth_element(speeds.begin(), speeds.begin() + long(speeds.size() / 2), speeds.end());
  return std::max(0.0f, speeds[speeds.size() / 2]);
}

// Only unparsable text or a non-object root fails the load; a nameless clip, a misplaced key or an
// unknown bone costs a warning and is skipped.
std::optional<ClipLibrary> ClipLibrary::parse(std::string_view json, std::vector<std::string>& warnings,
                                              std::string& error) {
  JsonParseResult doc = Json::parse(json);
  if (!doc.ok() || !doc.value.isObject()) {
    error = doc.ok() ? "clips: not a JSON object" : "clips: " + doc.error;
    return std::nullopt;
  }
  const Skeleton unit = makeHumanSkeleton(HumanProportions{1.0f});
  ClipLibrary lib;
  for (const JsonMember& m : doc.value.member("states").members())
    if (m.value.isString()) lib.states_[m.key] = m.value.asString();
  for (const Json& c : doc.value.member("clips").items()) {
    Clip clip;
    clip.name = c.member("name").asString();
    if (clip.name.empty()) {
      warnings.push_back("clips: a clip without a name is skipped");
      continue;
    }
    const std::string where = "clips: " + clip.name;
    clip.length = float(contentNumber(c, "length", 1, 0.05, 60, where, warnings));
    clip.loop = c.member("loop").asBool(true);
    clip.linear = c.member("interpolation").asString() == "linear";
    const bool mirror = c.member("mirror").asBool(false);
    // One slot per bone, so a bone index finds its track directly; slots left empty are dropped at
    // the end.
    std::vector<Track> tracks(kHumanBoneCount);
    for (size_t b = 0; b < tracks.size(); ++b) tracks[b].bone = int(b);
    bool bad = false;
    for (size_t k = 0; k < c.member("keys").size(); ++k) {
      const Json key = c.member("keys").item(k);
      const std::string keyPlace = where + ".keys[" + std::to_string(k) + "]";
      // Cut in double: the clip's length is at most a minute, so only a key inside it matters.
      const float t = float(std::clamp(key.member("t").asNumber(-1), -1.0, 2.0)) * clip.length;
      // In the file, t is a fraction of the length: 0.5 in a 2 s clip is 1 s. A key without a t
      // reads as -1 and is skipped here.
      if (t < 0 || t > clip.length + 1e-4f) {
        warnings.push_back("clips: " + clip.name + ": a key outside the clip's length is skipped");
        continue;
      }
      if (key.contains("root")) {
        clip.rootTimes.push_back(t);
        clip.rootOffsets.push_back(readVec3(key.member("root"), kMaxRootOffset, keyPlace + ".root", warnings));
      }
      for (const JsonMember& b : key.member("bones").members()) {
        const int bone = unit.boneIndex(b.key);
        if (bone < 0) {
          warnings.push_back("clips: " + clip.name + ": no bone named '" + b.key + "'");
          bad = true;
          continue;
        }
        // Keys are stored in file order, so the file must list them by rising time.
        tracks[size_t(bone)].times.push_back(t);
        tracks[size_t(bone)].angles.push_back(readVec3(b.value, kMaxAngleDegrees, keyPlace + "." + b.key, warnings));
      }
    }
    if (mirror) {
      for (int b = 0; b < kHumanBoneCount; ++b) {
        const int partner = mirrorOf(b);
        if (partner < 0 || tracks[size_t(b)].times.empty()) continue;
        Track& r = tracks[size_t(partner)];
        // Mirroring replaces any keys the file gave the right bone.
        r = {partner, {}, {}};
        // Half a cycle later, turned the other way about the vertical and the forward axis.
        std::vector<std::pair<float, Vec3>> keys;
        for (size_t k = 0; k < tracks[size_t(b)].times.size(); ++k) {
          const Vec3 a = tracks[size_t(b)].angles[k];
          keys.push_back({std::fmod(tracks[size_t(b)].times[k] + clip.length / 2, clip.length), {a.x, -a.y, -a.z}});
        }
        // The half-cycle shift breaks the order: at length 1, keys at 0, 0.25 and 0.75 become 0.5,
        // 0.75 and 0.25.
        std::sort(keys.begin(), keys.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        for (const auto& [t, a] : keys) {
          r.times.push_back(t);
          r.angles.push_back(a);
        }
      }
    }
    for (Track& t : tracks)
      if (!t.times.empty()) clip.tracks.push_back(std::move(t));
    if (bad) warnings.push_back("clips: " + clip.name + " keeps its other bones");
    // Measured before the clip is moved from, and pushed alongside it so that footSpeed can use
    // one index for both.
    lib.footSpeeds_.push_back(footSpeedPerCycle(clip, unit));
    lib.clips_.push_back(std::move(clip));
  }
  return lib;
}

std::optional<ClipLibrary> ClipLibrary::load(const std::string& path, std::vector<std::string>& warnings,
                                             std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "clips: cannot read " + path;
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return parse(text.str(), warnings, error);
}

const Clip* ClipLibrary::find(std::string_view name) const {
  for (const Clip& c : clips_)
    if (c.name == name) return &c;
  return nullptr;
}

// An explicit mapping wins, even when it names a clip that does not exist: the result is then
// null. Otherwise "Walk" looks for a clip named "walk".
const Clip* ClipLibrary::clipForState(std::string_view state) const {
  if (auto it = states_.find(std::string(state)); it != states_.end()) return find(it->second);
  return find(lower(state));
}

// The index comes from the clip's address, so pass a clip obtained from this library, never a
// copy.
float ClipLibrary::footSpeed(const Clip& clip) const {
  const size_t i = size_t(&clip - clips_.data());
  return i < footSpeeds_.size() ? footSpeeds_[i] : 0;
}

}  // namespace eng::anim
