#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/anim/BodyBuilder.h"
#include "engine/anim/CharacterPoser.h"
#include "engine/anim/Clip.h"
#include "engine/anim/Skeleton.h"
#include "engine/anim/SkinnedMesh.h"
#include "engine/core/Application.h"

using namespace eng;
using namespace eng::anim;

namespace {

ClipLibrary parseOrFail(const std::string& json) {
  std::vector<std::string> warnings;
  std::string error;
  auto lib = ClipLibrary::parse(json, warnings, error);
  EXPECT_TRUE(lib) << error;
  // The message is only built when the check fails, so front() is not reached on an empty list.
  EXPECT_TRUE(warnings.empty()) << warnings.front();
  return lib ? *lib : ClipLibrary{};
}

const ClipLibrary& gameClips() {
  // Built on the first call and kept until the process ends, so clip pointers taken from it stay
  // good across tests. A load error or warning is reported as a failure of whichever test calls
  // this first.
  static const ClipLibrary lib = [] {
    std::vector<std::string> warnings;
    std::string error;
    auto l = ClipLibrary::load(Application::defaultAssetsDir() + "/anim/clips.json", warnings, error);
    EXPECT_TRUE(l) << error;
    for (const auto& w : warnings) ADD_FAILURE() << w;
    return l ? *l : ClipLibrary{};
  }();
  return lib;
}

// A straight chain of three 1 m bones up from the origin.
Skeleton chain() {
  Skeleton s;
  // Each bone gives its parent's index, -1 for the root, and its offset from that parent, so the
  // joints rest at y = 0, 1 and 2.
  s.bones = {{"Hips", -1, {0, 0, 0}}, {"Spine", 0, {0, 1, 0}}, {"Chest", 1, {0, 1, 0}}};
  s.finish();
  return s;
}

TEST(ClipTest, ABoneChainHoldsItsKeysAndInterpolatesBetweenThem) {
  // The root turns forward 90 degrees over one second, the middle bone back by 90 at the end.
  const ClipLibrary lib = parseOrFail(R"({"clips":[{"name":"bend","length":1,"loop":false,"interpolation":"linear",
    "keys":[{"t":0,"bones":{"Hips":[0,0,0],"Spine":[0,0,0]}},{"t":1,"bones":{"Hips":[90,0,0],"Spine":[-90,0,0]}}]}]})");
  const Clip* bend = lib.find("bend");
  ASSERT_NE(bend, nullptr);
  const Skeleton s = chain();
  Pose pose;
  std::vector<RigidTransform> joints;
  struct Case {
    float time;
    Vec3 middle, tip;
  };
  const float h = std::sqrt(0.5f);
  // At 0.5 s the root is 45 degrees forward, which puts the middle joint at (0, h, h) with h = sin
  // 45 = 0.707. The middle bone's -45 cancels that, so the tip stands 1 m straight above it. Time
  // 3 is past the end of a clip that does not loop, so it expects the same positions as time 1.
  for (const Case& c : {Case{0, {0, 1, 0}, {0, 2, 0}}, Case{1, {0, 0, 1}, {0, 1, 1}},
                        Case{0.5f, {0, h, h}, {0, h + 1, h}}, Case{3, {0, 0, 1}, {0, 1, 1}}}) {
    pose.reset(s.size());
    sampleClip(*bend, c.time, 1, pose);
    jointTransforms(s, pose, joints);
    for (int axis = 0; axis < 3; ++axis) {
      const float got[2] = {(&joints[1].position.x)[axis], (&joints[2].position.x)[axis]};
      EXPECT_NEAR(got[0], (&c.middle.x)[axis], 1e-4f) << "t=" << c.time << " axis " << axis;
      EXPECT_NEAR(got[1], (&c.tip.x)[axis], 1e-4f) << "t=" << c.time << " axis " << axis;
    }
  }
}

TEST(ClipTest, CurvedKeysPassThroughEveryKeyAndLoopedClipsWrap) {
  // Key times are fractions of the clip's length: with length 2, the key at 0.25 falls at 0.5 s.
  // Neither "loop" nor "interpolation" is given, so this also pins the defaults, which are looping
  // and curved.
  const ClipLibrary lib = parseOrFail(R"({"clips":[{"name":"sway","length":2,"keys":[
    {"t":0,"bones":{"Spine":[0,0,0]}},{"t":0.25,"bones":{"Spine":[0,30,0]}},
    {"t":0.5,"bones":{"Spine":[0,0,0]}},{"t":0.75,"bones":{"Spine":[0,-30,0]}}]}]})");
  const Clip& sway = *lib.find("sway");
  Pose pose;
  auto yawAt = [&](float t) {
    pose.reset(3);
    sampleClip(sway, t, 1, pose);
    // The x part of the turned forward vector is the sine of the yaw, so a 30 degree key reads
    // 0.5.
    return (pose.local[1] * Vec3::forward()).x;
  };
  EXPECT_NEAR(yawAt(0.5f), std::sin(30 * kDegToRad), 1e-4f);
  EXPECT_NEAR(yawAt(1.5f), -std::sin(30 * kDegToRad), 1e-4f);
  EXPECT_NEAR(yawAt(2.5f), yawAt(0.5f), 1e-5f);   // one length later
  // 1.9 s lies between the last key at 1.5 s and the end at 2 s, so its value has to be blended
  // towards the first key of the next round.
  EXPECT_NEAR(yawAt(1.9f), -yawAt(0.1f), 1e-4f);  // across the wrap, symmetric as the keys are
  // Halfway to the 30 degree key. A straight line would give 15 degrees, whose sine is 0.26, so
  // the bound leaves the curve some freedom.
  EXPECT_GT(yawAt(0.25f), 0.2f);
}

TEST(ClipTest, BadEntriesAreSkippedWithAWarning) {
  std::vector<std::string> warnings;
  std::string error;
  auto lib = ClipLibrary::parse(R"({"clips":[{"length":1},{"name":"x","keys":[{"t":0,"bones":{"Tail":[1,0,0]}},
    {"t":7,"bones":{"Spine":[1,0,0]}}]}]})", warnings, error);
  ASSERT_TRUE(lib);
  // The nameless clip is dropped, but "x" survives even though its bone and its second key are
  // bad.
  EXPECT_EQ(lib->size(), 1u);
  EXPECT_EQ(warnings.size(), 4u);  // no name, unknown bone (and what it keeps), key past the end
  // A root that is not an object fails the whole parse and sets the error, whereas bad entries
  // inside a good one only warn.
  EXPECT_FALSE(ClipLibrary::parse("[1,2]", warnings, error));
  EXPECT_FALSE(error.empty());
}

// A person of each height walking and running: the standing foot must not slide.
// From 170 degrees to -170 is 20 degrees through 180, not 340 through 0: a joint blended the
// long way round spins right round in the middle of a cross-fade.
TEST(ClipTest, BlendingTurnsAJointTheShortWayRound) {
  const struct {
    float from, to, weight, expected;
  } cases[] = {
      {170, -170, 0.5f, 180}, {170, -170, 0.25f, 175}, {170, -170, 0.75f, 185},
      {-100, 100, 0.5f, 180}, {10, 50, 0.5f, 30},      {0, 0, 0.5f, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to) + " by " + std::to_string(c.weight));
    Pose a, b;
    a.reset(2);
    b.reset(2);
    a.local[0] = Quat::euler(0, c.from, 0);
    b.local[0] = Quat::euler(0, c.to, 0);
    // The same turn written with the other sign: blending it changes nothing.
    a.local[1] = Quat::euler(c.from, 0, 0);
    const Quat q = a.local[1];
    b.local[1] = Quat{-q.x, -q.y, -q.z, -q.w};
    blendPose(a, b, c.weight);
    EXPECT_LT(angleBetween(a.local[0], Quat::euler(0, c.expected, 0)), 0.5f);
    EXPECT_LT(angleBetween(a.local[1], q), 0.5f);
  }
}

// A person of each height walking and running: the standing foot must not slide.
TEST(LocomotionTest, TheStandingFootKeepsStillOnTheGroundAtWalkAndRunSpeeds) {
  for (float height : {1.5f, 1.8f})
    for (float speed : {1.0f, 1.4f, 3.0f, 4.5f}) {
      CharacterPoser poser(gameClips(), height, 7);
      const Skeleton s = makeHumanSkeleton(HumanProportions{height});
      Pose pose;
      std::vector<RigidTransform> joints;
      const float dt = 1.0f / 120;
      int lastStanding = -1, sameFor = 0, checked = 0;
      float lastWorldZ = 0, worst = 0;
      int worstFrame = 0;
      for (int frame = 0; frame < 600; ++frame) {
        // The poser is updated on the skipped frames too, since the stride has to advance and
        // settle before anything is measured.
        poser.update({"Walk", 0, speed, dt});
        if (frame < 60) continue;  // past the smoothing of the start
        poser.evaluate(s, pose);
        jointTransforms(s, pose, joints);
        const int standing = joints[kFootL].position.y <= joints[kFootR].position.y ? kFootL : kFootR;
        // The tolerance grows with the person: 3 mm per metre of height, so 5.4 mm at 1.8 m.
        const bool onGround = joints[size_t(standing)].position.y < s.restJoints[kFootL].y + 0.003f * height;
        // The pose walks on the spot, so the body's travel is added here. A planted foot keeps
        // worldZ constant only if its joint moves back exactly as fast as the body moves forward.
        const float worldZ = speed * float(frame) * dt + joints[size_t(standing)].position.z;
        // Counts frames in a row on the same planted foot. It must be at least 1 before lastWorldZ
        // is compared, or the jump from one foot to the other would be taken for sliding.
        sameFor = standing == lastStanding && onGround ? sameFor + 1 : 0;
        // Away from the change of feet (a tenth of a step either side), the standing foot's
        // speed over the ground is at most a tenth of the body's.
        const float step = 0.5f / poser.cyclesPerSecond(speed);
        // A step is half a cycle, as each foot stands once per cycle. At 2 cycles a second a step
        // lasts 0.25 s, and frames between 0.025 and 0.2 s into the stance are measured.
        if (sameFor * dt > step * 0.1f && sameFor * dt < step * 0.8f) {
          // Compared before worst is raised on the next line, so the failure message can name the
          // frame that set it.
          if (std::fabs(worldZ - lastWorldZ) / dt > worst) worstFrame = frame;
          worst = std::max(worst, std::fabs(worldZ - lastWorldZ) / dt);
          ++checked;
        }
        lastStanding = standing;
        lastWorldZ = worldZ;
      }
      // Without enough measured frames worst would stay near 0 and the next check would pass
      // without proving anything.
      EXPECT_GT(checked, 100) << "height " << height << " speed " << speed;
      EXPECT_LT(worst, 0.1f * speed) << "height " << height << " speed " << speed << " m/s, frame " << worstFrame;
      EXPECT_GT(pose.rootOffset.y, -0.15f * height);  // grounded by dropping the hips a little, not squatting
    }
}

TEST(CrossFadeTest, WeightsAddUpToOneThroughFadesAndInterruptions) {
  CharacterPoser poser(gameClips(), 1.7f, 3);
  auto total = [&] {
    float sum = 0;
    for (const auto& w : poser.weights()) sum += w.weight;
    return sum;
  };
  const float dt = 1.0f / 60;
  struct Step {
    const char* state;
    int frames;
  };
  // Walking, a punch, back to walking before the punch has faded in, then a wave.
  float t = 0;
  // Five punch frames last 0.08 s and the next two states are as brief, so each change arrives
  // while earlier fades are still running.
  for (const Step& step : {Step{"Walk", 30}, Step{"ElbowPunch", 5}, Step{"Idle", 3}, Step{"Wave", 4}, Step{"Idle", 40}})
    for (int i = 0; i < step.frames; ++i) {
      t += dt;
      poser.update({step.state, t, 1.2f, dt});
      ASSERT_NEAR(total(), 1, 1e-4f) << step.state << " frame " << i;
      // Interruptions must not pile up layers without limit: at most four are blended at once.
      ASSERT_LE(poser.weights().size(), 4u);
    }
  // The closing 40 frames, 0.67 s, must be enough for every older layer to fade out and be
  // removed. The assert also protects the index on the next line.
  ASSERT_EQ(poser.weights().size(), 1u);  // faded through to the last state alone
  // The remaining layer is reported with a null clip, so code that reads weights() has to allow
  // for one.
  EXPECT_EQ(poser.weights()[0].clip, nullptr);
}

TEST(CrossFadeTest, ANewStateFadesInRatherThanSnapping) {
  const Skeleton s = makeHumanSkeleton({});
  CharacterPoser poser(gameClips(), 1.7f, 3);
  Pose pose;
  std::vector<RigidTransform> joints;
  auto handHeight = [&] {
    poser.evaluate(s, pose);
    jointTransforms(s, pose, joints);
    return joints[kHandR].position.y;
  };
  poser.update({"Idle", 0, 0, 1.0f / 60});
  const float resting = handHeight();
  poser.update({"Wave", 0, 0, 1.0f / 60});
  const float fading = handHeight();
  // Half a second more, long enough for the fade to finish, so waving is the full pose to compare
  // against.
  for (int i = 0; i < 30; ++i) poser.update({"Wave", 0, 0, 1.0f / 60});
  const float waving = handHeight();
  EXPECT_GT(waving, 1.7f);                    // over the head
  EXPECT_GT(fading, resting);
  // A snap would make the two differences equal; a quarter is the most that a single 1/60 s frame
  // may cover.
  EXPECT_LT(fading - resting, (waving - resting) * 0.25f);  // one frame in, still mostly at rest
}

TEST(StateClipsTest, TheGamesStateNamesPlayTheirClips) {
  const ClipLibrary& lib = gameClips();
  struct Case {
    const char* state;
    const char* clip;
  };
  // The mapping is more than lowercasing: PickUp plays "pickup", but ElbowPunch plays "punch".
  for (const Case& c : {Case{"Idle", "idle"}, Case{"Walk", "walk"}, Case{"ElbowPunch", "punch"},
                        Case{"PickUp", "pickup"}, Case{"Throw", "throw"}, Case{"Hug", "hug"},
                        Case{"HandOver", "handover"}, Case{"Sit", "sit"}, Case{"Sleep", "sleep"},
                        Case{"Talk", "talk"}, Case{"Cheer", "cheer"}, Case{"Grab", "grab"}, Case{"Wave", "wave"}}) {
    const Clip* clip = lib.clipForState(c.state);
    ASSERT_NE(clip, nullptr) << c.state;
    EXPECT_EQ(clip->name, c.clip) << c.state;
  }
  EXPECT_EQ(lib.clipForState("Done"), nullptr);  // holds what played before
}

TEST(StateClipsTest, APunchFollowsItsStatesClock) {
  // The prop changes hands when "ElbowPunch" is 30% through: by then the fist is out front.
  const Skeleton s = makeHumanSkeleton({});
  Pose pose;
  std::vector<RigidTransform> joints;
  auto reachAt = [&](float normalized) {
    CharacterPoser poser(gameClips(), 1.7f, 1);
    poser.update({"ElbowPunch", 0, 0, 1.0f / 60});
    // The clock is held at one value for half a second so that the fade-in is over and the hand's
    // position depends on that value alone. A fresh poser for each call keeps one reading from
    // affecting the next.
    for (int i = 0; i < 30; ++i) poser.update({"ElbowPunch", normalized, 0, 1.0f / 60});
    poser.evaluate(s, pose);
    jointTransforms(s, pose, joints);
    return joints[kHandR].position.z;
  };
  EXPECT_LT(reachAt(0), 0.15f);
  EXPECT_GT(reachAt(0.32f), 0.45f);
  EXPECT_LT(reachAt(1.5f), 0.15f);  // over: held at the clip's end, back on guard
}

TEST(SkinnedMeshTest, BoundsFollowThePoseAndThePlacement) {
  Humanoid look;
  look.heightMeters = 1.6f;
  const SkinnedMesh mesh = buildBodyMesh(look, BodyDetail::Near);
  const Skeleton s = makeHumanSkeleton(proportionsOf(look));
  std::vector<RigidTransform> joints, skin;
  // Runs the whole chain from pose to skin for one moment. A null clip leaves the reset pose,
  // which is the rest pose, and the empty vertex callback is there because only the returned
  // bounds matter.
  auto boundsIn = [&](const char* clip, float time, RigidTransform world) {
    Pose pose;
    pose.reset(s.size());
    if (clip) sampleClip(*gameClips().find(clip), time, look.heightMeters, pose);
    jointTransforms(s, pose, joints);
    skinTransforms(s, joints, skin);
    return skinMesh(mesh, skin, world, [](const SkinnedVertex&, Vec3, Vec3) {});
  };
  const Bounds rest = boundsIn(nullptr, 0, {});
  EXPECT_NEAR(rest.min.y, 0, 0.01f);
  EXPECT_NEAR(rest.max.y, 1.6f, 0.04f);
  // Shows that the arms hang at rest; held straight out, they would make the body far wider than
  // 0.75 m.
  EXPECT_LT(rest.max.x - rest.min.x, 0.75f);
  const Bounds cheering = boundsIn("cheer", 0.45f, {});
  EXPECT_GT(cheering.max.y, rest.max.y + 0.1f);  // hands up over the head
  const Bounds punching = boundsIn("punch", 0.3f, {});
  EXPECT_GT(punching.max.z, rest.max.z + 0.3f);   // the fist out front
  const Bounds moved = boundsIn(nullptr, 0, {Quat::euler(0, 90, 0), {10, 0, 5}});
  EXPECT_NEAR(moved.max.y, rest.max.y, 1e-4f);
  EXPECT_NEAR(moved.min.x, 10 + rest.min.z, 1e-3f);  // turned a quarter: forward is now +X
  // The quarter turn sends +X to -Z, so the lowest x becomes the highest z: a rest.min.x of -0.3
  // would give 5.3.
  EXPECT_NEAR(moved.max.z, 5 - rest.min.x, 1e-3f);
}

TEST(SkinnedMeshTest, TheBodyIsClosedLowPolyAndCheaperFarAway) {
  Humanoid look;
  look.wear = Humanoid::kCap | Humanoid::kTie;
  look.hairStyle = Humanoid::Hair::Ponytail;
  const SkinnedMesh near = buildBodyMesh(look, BodyDetail::Near), far = buildBodyMesh(look, BodyDetail::Far);
  EXPECT_LT(near.triangleCount(), 4000u);
  EXPECT_LT(far.triangleCount() * 2, near.triangleCount());
  for (const SkinnedMesh* m : {&near, &far}) {
    for (uint32_t i : m->indices) ASSERT_LT(i, m->vertices.size());
    for (const SkinnedVertex& v : m->vertices) {
      // Both bone indices must be valid, even where the first bone carries all the weight.
      ASSERT_LT(v.bones[0], kHumanBoneCount);
      ASSERT_LT(v.bones[1], kHumanBoneCount);
      ASSERT_GE(v.weight, 0.5f - 1e-4f);  // the first bone leads
      ASSERT_NEAR(v.normal.length(), 1, 1e-3f);
    }
  }
  // Looks that differ in wear or hair must get different keys.
  EXPECT_NE(lookKey(look), lookKey(Humanoid{}));
}

}  // namespace
