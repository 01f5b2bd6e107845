/*
 * Builds a person as one skinned mesh out of tubes, ellipsoids, shells and boxes, from the
 * colours, build and clothing of a Humanoid. Nearly all sizes are fractions of body height and
 * become metres when painted. The painter keeps a current binding and colour that apply to each
 * shape until they are changed, so the order of the calls matters. Limbs and torso are bound by a
 * function that picks bones from a vertex's position, while rigid parts such as shoes, hands and
 * the head follow a single bone. lookKey hashes the same fields the builder reads.
 */
#include "engine/anim/BodyBuilder.h"

#include <cmath>
#include <cstring>

namespace eng::anim {

namespace {

using Binding = MeshPainter::Binding;

/// Limb segments from joint to joint, each following its own bone, with a soft
/// hand-over at the joints (and at the first joint to the bone it hangs from).
struct Chain {
  Vec3 joints[4];
  // Only the first segments entries count, and one more joint than that; the rest is filler.
  uint8_t bones[3];
  int segments;
  // Shares the vertices around the first joint, as the hips do for a thigh.
  uint8_t parent;
  float blend;  // metres either side of a joint over which two bones share a vertex
};

// Finds the segment nearest to the vertex and gives it that segment's bone, with the number in the
// result being the weight of the first bone. Within blend of a joint the neighbour gets a share:
// at the joint both have 0.5, at half the blend distance it is 0.75 to 0.25, and from the full
// distance on the own bone has everything. Both sides meet at one half, so the surface does not
// tear when the joint bends.
Binding bindChain(Vec3 p, const void* context) {
  const Chain& c = *static_cast<const Chain*>(context);
  int best = 0;
  float bestDistance = 1e30f, bestAlong = 0, bestLength = 1;
  for (int k = 0; k < c.segments; ++k) {
    const Vec3 a = c.joints[k], b = c.joints[k + 1], ab = b - a;
    // The floor avoids a division by zero when two joints coincide.
    const float len = std::max(1e-5f, ab.length());
    // Clamping measures to the segment itself, not to the endless line through it.
    const float along = clamp(dot(p - a, ab) / len, 0, len);
    const float d = (a + ab * (along / len) - p).length();
    // The small margin lets the earlier segment keep a tie, so rounding does not decide which bone
    // owns a vertex level with a joint.
    if (d < bestDistance - 1e-6f) best = k, bestDistance = d, bestAlong = along, bestLength = len;
  }
  const uint8_t own = c.bones[best];
  if (bestAlong < c.blend) {
    const uint8_t before = best > 0 ? c.bones[best - 1] : c.parent;
    return {{own, before}, 0.5f + 0.5f * bestAlong / c.blend};
  }
  // The last segment has no bone after it, so its far end stays wholly on its own bone.
  if (bestLength - bestAlong < c.blend && best + 1 < c.segments)
    return {{own, c.bones[best + 1]}, 0.5f + 0.5f * (bestLength - bestAlong) / c.blend};
  return {{own, own}, 1};
}

/// A skirt hangs from the hips and is pushed by the thigh on its side towards the hem.
struct SkirtBinding {
  float waistY, hemY;
};
Binding bindSkirt(Vec3 p, const void* context) {
  const SkirtBinding& s = *static_cast<const SkirtBinding*>(context);
  // Runs from 0 at the waist, and anything above it, to 1 at the hem.
  const float down = clamp01((s.waistY - p.y) / std::max(1e-4f, s.waistY - s.hemY));
  const uint8_t thigh = p.x < 0 ? kThighL : kThighR;
  // Fades the thigh's pull to nothing at the middle, so the front does not split where the left
  // thigh gives way to the right. The full pull is reached 5 cm out.
  const float side = clamp01(std::fabs(p.x) / 0.05f);
  // The square keeps the upper part on the hips: halfway down and well to the side the thigh has
  // 0.45 * 0.25, about 0.11, and at the hem 0.45.
  return {{kHips, thigh}, 1 - 0.45f * down * down * side};
}

Color darker(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

}  // namespace

HumanProportions proportionsOf(const Humanoid& look) {
  HumanProportions p;
  // The floor keeps a zero or negative height from collapsing or inverting the body.
  p.height = std::max(0.3f, look.heightMeters);
  const float b = clamp(look.build, 0.8f, 1.25f);
  p.shoulderX *= b;
  // The root makes hips widen less than shoulders: a build of 1.21 gives shoulders 1.21 times as
  // wide but hips only 1.1 times.
  p.hipX *= std::sqrt(b);
  return p;
}

// Mixes byte by byte, xor then multiply, with unsigned overflow wrapping as intended. Any new
// Humanoid field that changes the mesh must be added here, or different looks would share a key.
// The detail level is not part of the key, and height and build go in before clamping, so builds
// of 1.3 and 1.25 differ here although they give the same body.
uint64_t lookKey(const Humanoid& h) {
  uint64_t key = 1469598103934665603ull;
  auto mix = [&](const void* data, size_t n) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) key = (key ^ bytes[i]) * 1099511628211ull;
  };
  for (const Color* c : {&h.skin, &h.shirt, &h.legs, &h.hair, &h.collar, &h.shoes, &h.accent}) mix(c, sizeof(Color));
  for (float f : {h.heightMeters, h.build}) mix(&f, sizeof f);
  // Narrowing to single bytes gives each flag a fixed size in the hash.
  const uint8_t flags[3] = {uint8_t(h.feminine), uint8_t(h.hairStyle), h.wear};
  mix(flags, sizeof flags);
  return key;
}

SkinnedMesh buildBodyMesh(const Humanoid& look, BodyDetail detail) {
  const HumanProportions pr = proportionsOf(look);
  const float H = pr.height;
  const bool near = detail == BodyDetail::Near;
  // Counts chosen for a software rasteriser: round enough at a few metres, a crowd still cheap.
  const int limbSides = near ? 7 : 5, torsoSides = near ? 10 : 6;
  const int ballSeg = near ? 12 : 7, ballRings = near ? 7 : 4, smallSeg = near ? 5 : 4, smallRings = near ? 3 : 2;
  // Turns fractions of height into metres: 0.5 at a height of 1.7 is 0.85.
  auto v = [H](float x, float y, float z) { return Vec3{x * H, y * H, z * H}; };
  auto r2 = [H](float x, float z) { return Vec2{x * H, z * H}; };
  // The same limits as in proportionsOf, so the torso widens in step with the shoulders.
  const float b = clamp(look.build, 0.8f, 1.25f);

  SkinnedMesh mesh;
  MeshPainter paint(mesh);
  const Color skin = look.skin, hair = look.hair;

  // Legs: trousers down to the shoes, or under a skirt bare from the knee with socks.
  Chain legChains[2];
  for (int i = 0; i < 2; ++i) {
    // Index 0 is the left side, at negative x; s mirrors every sideways offset.
    const float s = i == 0 ? -1.0f : 1.0f;
    const float x = s * pr.hipX;
    Chain& c = legChains[i];
    c = {{v(x, pr.hipJointY, 0), v(x, pr.kneeY, 0), v(x, pr.ankleY, 0)},
         {uint8_t(i == 0 ? kThighL : kThighR), uint8_t(i == 0 ? kShinL : kShinR), 0},
         2,
         kHips,
         0.035f * H};
    // The painter gets the address of the chain, so the chain has to live as long as shapes are
    // painted with it.
    paint.bindBy(bindChain, &c);
    const float hx = x * 1.02f;
    if (!look.feminine) {
      paint.setColor(look.legs, Material::Cloth);
      // The top ring at 0.515 lies inside the hips, which reach from 0.455 to 0.55, and so the
      // open end is hidden.
      paint.tube({v(hx, 0.515f, 0), v(hx, pr.hipJointY, 0), v(x, 0.37f, 0.004f), v(x, pr.kneeY, 0.006f),
                  v(x, 0.15f, 0), v(x, 0.06f, 0)},
                 {r2(0.062f, 0.064f), r2(0.061f, 0.063f), r2(0.052f, 0.054f), r2(0.044f, 0.046f), r2(0.038f, 0.04f),
                  r2(0.039f, 0.041f)},
                 limbSides, false, false);
    } else {
      paint.setColor(look.legs, Material::Cloth);
      paint.tube({v(hx, 0.5f, 0), v(hx, pr.hipJointY, 0), v(x, 0.36f, 0.004f)},
                 {r2(0.058f, 0.06f), r2(0.056f, 0.058f), r2(0.048f, 0.05f)}, limbSides, false, true);
      paint.setColor(skin, Material::Skin);
      paint.tube({v(x, 0.36f, 0.004f), v(x, pr.kneeY, 0.006f), v(x, 0.16f, 0)},
                 {r2(0.045f, 0.047f), r2(0.039f, 0.041f), r2(0.033f, 0.035f)}, limbSides, false, false);
      paint.setColor(look.collar, Material::Cloth);
      // The sock starts at 0.165, just above the end of the skin at 0.16, so no gap shows between
      // them.
      paint.tube({v(x, 0.165f, 0), v(x, 0.06f, 0)}, {r2(0.035f, 0.037f), r2(0.034f, 0.036f)}, limbSides, false, false);
    }
    // A shoe: rounded, longer forwards, flat underneath.
    paint.bindTo(i == 0 ? kFootL : kFootR);
    paint.setColor(look.shoes, Material::Plain);
    // Centred 0.028 ahead of the ankle with a half length of 0.078, it reaches 0.106 forwards but
    // only 0.05 back.
    paint.ellipsoid(v(x, 0.032f, 0.028f), v(0.043f, 0.04f, 0.078f), {}, near ? 8 : 5, near ? 5 : 3, 0.004f * H);
  }

  // Hips in the trousers' colour, the jacket or jumper over them down to a hem.
  const Chain torso{{v(0, pr.hipY, 0), v(0, pr.spineY, 0), v(0, pr.chestY, 0), v(0, 0.8f, 0)},
                    {kHips, kSpine, kChest},
                    3,
                    kHips,
                    0.04f * H};
  paint.bindBy(bindChain, &torso);
  paint.setColor(look.legs, Material::Cloth);
  // Build scales the width alone; the depth stays the same for every figure.
  paint.tube({v(0, 0.455f, 0), v(0, 0.49f, 0), v(0, 0.55f, 0)},
             {r2(0.1f * b, 0.072f), r2(0.128f * b, 0.086f), r2(0.124f * b, 0.082f)}, torsoSides, true, false);
  paint.setColor(look.shirt, Material::Cloth);
  // Starts below the top of the hips and is wider than they are, so it covers the seam at the
  // waist.
  paint.tube({v(0, 0.515f, 0), v(0, 0.6f, 0), v(0, 0.67f, 0.004f), v(0, 0.735f, 0), v(0, 0.775f, -0.004f)},
             {r2(0.134f * b, 0.093f), r2(0.128f * b, 0.087f), r2(0.14f * b, 0.092f), r2(0.148f * b, 0.088f),
              r2(0.118f * b, 0.07f)},
             torsoSides, false, true);
  if (look.feminine) {
    const SkirtBinding skirt{0.52f * H, 0.36f * H};
    paint.bindBy(bindSkirt, &skirt);
    paint.setColor(look.legs, Material::Cloth);
    paint.tube({v(0, 0.545f, 0), v(0, 0.5f, 0), v(0, 0.36f, 0)},
               {r2(0.132f * b, 0.09f), r2(0.15f * b, 0.108f), r2(0.19f * b, 0.16f)}, torsoSides, false, false);
    // skirt is local to this block, so the binding must leave it before the block ends.
    paint.bindBy(bindChain, &torso);
  }
  // The white shirt shows at the neck and down the front; the tie lies on it.
  paint.setColor(look.collar, Material::Cloth);
  if (look.wear & Humanoid::kTie) {
    // Collar wings and tie follow the chest alone and keep their shape when the spine bends.
    paint.bindTo(kChest);
    for (float s : {-1.0f, 1.0f})
      paint.ellipsoid(v(s * 0.022f, 0.752f, 0.07f), v(0.03f, 0.026f, 0.014f), Quat::euler(-16, s * 20, s * 28),
                      smallSeg, smallRings);
  }
  // The tie branch above may have left the binding on the chest, so the torso chain is set again
  // for the collar.
  paint.bindBy(bindChain, &torso);
  paint.tube({v(0, 0.765f, -0.006f), v(0, 0.795f, -0.004f)}, {r2(0.062f, 0.052f), r2(0.054f, 0.046f)}, torsoSides, false,
             false);
  if (look.wear & Humanoid::kTie) {
    paint.bindTo(kChest);
    paint.setColor(look.accent, Material::Cloth);
    paint.ellipsoid(v(0, 0.745f, 0.084f), v(0.014f, 0.012f, 0.008f), {}, smallSeg, smallRings);
    // The tie's front, at about 0.100, has to stand clear of the jumper's, at about 0.094 here, to
    // be seen.
    paint.ellipsoid(v(0, 0.69f, 0.093f), v(0.017f, 0.058f, 0.007f), Quat::euler(-6, 0, 0), smallSeg, smallRings);
  }
  if (look.wear & Humanoid::kBadge) {
    paint.bindTo(kChest);
    paint.setColor(Color::rgb(215, 215, 205), Material::Metal);
    paint.ellipsoid(v(-0.065f, 0.715f, 0.088f), v(0.018f, 0.02f, 0.006f), {}, smallSeg, smallRings);
  }
  if (look.wear & Humanoid::kBackpack) {
    paint.bindTo(kChest);
    paint.setColor(look.accent, Material::Fabric);
    paint.bevelBox(v(0, 0.655f, -0.125f), v(0.2f, 0.2f, 0.085f), {}, 0.022f * H);
    paint.bevelBox(v(0, 0.615f, -0.172f), v(0.14f, 0.09f, 0.03f), {}, 0.01f * H);
    paint.setColor(darker(look.accent, 0.6f), Material::Fabric);
    for (float s : {-1.0f, 1.0f})
      paint.bevelBox(v(s * 0.075f, 0.745f, -0.02f), v(0.03f, 0.02f, 0.16f), {}, 0.005f * H);
  }

  // Arms in the jacket's sleeves, white cuffs, mitten hands with a thumb.
  Chain armChains[2];
  for (int i = 0; i < 2; ++i) {
    const float s = i == 0 ? -1.0f : 1.0f;
    const float sx = s * pr.shoulderX;
    Chain& c = armChains[i];
    c = {{v(sx, pr.shoulderY, 0), v(sx + s * 0.012f, pr.elbowY, -0.004f), v(sx + s * 0.02f, pr.wristY, 0.002f)},
         {uint8_t(i == 0 ? kUpperArmL : kUpperArmR), uint8_t(i == 0 ? kForearmL : kForearmR), 0},
         2,
         kChest,
         0.03f * H};
    paint.bindBy(bindChain, &c);
    paint.setColor(look.shirt, Material::Cloth);
    // The sleeve begins slightly inside and above the shoulder joint, where the blend shares it
    // with the chest, so a raised arm stays joined to the body.
    paint.tube({v(sx - s * 0.02f, pr.shoulderY + 0.012f, 0), v(sx, pr.shoulderY - 0.01f, 0),
                v(sx + s * 0.012f, pr.elbowY, -0.004f), v(sx + s * 0.019f, pr.wristY + 0.018f, 0.002f)},
               {r2(0.046f, 0.05f), r2(0.045f, 0.048f), r2(0.037f, 0.039f), r2(0.034f, 0.036f)}, limbSides, true, false);
    paint.setColor(look.collar, Material::Cloth);
    paint.tube({v(sx + s * 0.019f, pr.wristY + 0.02f, 0.002f), v(sx + s * 0.02f, pr.wristY + 0.002f, 0.002f)},
               {r2(0.036f, 0.038f), r2(0.034f, 0.036f)}, limbSides, false, true);
    paint.bindTo(i == 0 ? kHandL : kHandR);
    paint.setColor(skin, Material::Skin);
    const Vec3 hand = v(sx + s * 0.022f, pr.wristY - 0.045f, 0.006f);
    paint.ellipsoid(hand, v(0.024f, 0.048f, 0.034f), {}, smallSeg + 1, smallRings + 1);
    // Minus s puts the thumb on the inner side of either hand, towards the body.
    if (near) paint.ellipsoid(hand + v(-s * 0.018f, 0.012f, 0.022f), v(0.011f, 0.026f, 0.012f), Quat::euler(0, 0, s * 25),
                              smallSeg, smallRings);
  }

  // Neck and head.
  const Chain neck{{v(0, pr.neckY, 0), v(0, pr.headY, 0), v(0, 0.95f, 0)}, {kNeck, kHead, 0}, 2, kChest, 0.02f * H};
  paint.bindBy(bindChain, &neck);
  paint.setColor(skin, Material::Skin);
  paint.tube({v(0, 0.775f, -0.004f), v(0, 0.85f, 0.002f)}, {r2(0.041f, 0.041f), r2(0.039f, 0.039f)}, limbSides, false,
             false);
  // The binding stays on the head until the end, so face, hair and cap all move with it rigidly.
  paint.bindTo(kHead);
  // The skull tops out at 0.99 of the height; the fuller hair shells go slightly beyond 1.
  const Vec3 head = v(0, 0.9f, 0.006f), headR = v(0.088f, 0.09f, 0.086f);
  paint.ellipsoid(head, headR, {}, ballSeg + 2, ballRings + 1);
  if (near) {
    for (float s : {-1.0f, 1.0f}) paint.ellipsoid(head + v(s * 0.086f, -0.008f, -0.004f), v(0.014f, 0.024f, 0.013f), {},
                                                  smallSeg, smallRings);
    paint.ellipsoid(head + v(0, -0.014f, 0.086f), v(0.012f, 0.015f, 0.012f), {}, smallSeg, smallRings);
  }
  // Eyes big and dark with a glint, brows a shade darker than the hair, a small smile:
  // a face that still says which way it looks from across the yard.
  paint.setColor(Color::rgb(28, 24, 30), Material::Plain);
  // Eyes and mouth are painted at both detail levels, while ears, nose, glints and brows are for
  // the near mesh only.
  for (float s : {-1.0f, 1.0f})
    paint.ellipsoid(head + v(s * 0.032f, 0.004f, 0.074f), v(0.013f, 0.018f, 0.011f), {}, smallSeg, smallRings);
  if (near) {
    paint.setColor(Color::rgb(255, 255, 255), Material::Plain);
    // The extra 0.004 is not mirrored, so both glints sit on the same side, as reflections of one
    // light would.
    for (float s : {-1.0f, 1.0f})
      paint.ellipsoid(head + v(s * 0.032f + 0.004f, 0.01f, 0.084f), v(0.0042f, 0.0042f, 0.003f), {}, 6, 3);
    paint.setColor(darker(hair, 0.7f), Material::Hair);
    for (float s : {-1.0f, 1.0f})
      paint.ellipsoid(head + v(s * 0.034f, 0.033f, 0.077f), v(0.02f, 0.0055f, 0.008f), Quat::euler(-10, 0, s * -9),
                      smallSeg, smallRings);
  }
  // Derived from the skin so that it suits every tone; green and blue are cut more than red, which
  // makes it redder as well as darker.
  paint.setColor({skin.r * 0.64f, skin.g * 0.46f, skin.b * 0.46f, 1}, Material::Plain);
  for (float s : {-1.0f, 1.0f})
    paint.ellipsoid(head + v(s * 0.011f, -0.043f, 0.08f), v(0.014f, 0.005f, 0.007f), Quat::euler(0, s * -12, s * 14),
                    smallSeg, smallRings);

  // Hair as a few solid shapes over the skull.
  paint.setColor(hair, Material::Hair);
  // Larger than the skull on every axis, so the hair lies outside the skin.
  const Vec3 hairR = headR + v(0.011f, 0.011f, 0.012f);
  const Vec3 crown = head + v(0, 0.006f, -0.004f);
  const int shellSeg = near ? 14 : 8, shellRings = near ? 5 : 3;
  // Under a cap only what shows below it: short at the sides and back.
  const Humanoid::Hair cut = (look.wear & Humanoid::kCap) && look.hairStyle != Humanoid::Hair::Long &&
                                     look.hairStyle != Humanoid::Hair::Ponytail
                                 ? Humanoid::Hair::Buzz
                                 : look.hairStyle;
  // Under a cap, Short, Spiky and Bun are painted as Buzz, which keeps spikes and bun from
  // sticking through; Long and Ponytail stay as they are.
  switch (cut) {
    case Humanoid::Hair::Short:
      paint.shell(crown, hairR, 58, 118, shellSeg, shellRings);
      if (near) paint.ellipsoid(head + v(0.02f, 0.066f, 0.062f), v(0.06f, 0.024f, 0.03f), Quat::euler(-28, 0, -10),
                                smallSeg, smallRings);
      break;
    case Humanoid::Hair::Buzz:
      paint.shell(head + v(0, 0.002f, -0.002f), headR + v(0.004f, 0.004f, 0.004f), 64, 112, shellSeg, shellRings);
      break;
    case Humanoid::Hair::Spiky:
      paint.shell(crown, hairR, 60, 116, shellSeg, shellRings);
      for (int k = 0; k < 5; ++k) {
        // Five spikes fan out at -50, -25, 0, 25 and 50 degrees, and the odd ones lean back 14
        // degrees further, which breaks up the row.
        const float a = -50 + 25.0f * float(k);
        paint.ellipsoid(head + Quat::euler(-25, a, 0) * v(0, 0.085f, 0.0f) + v(0, 0.01f, 0.01f), v(0.022f, 0.05f, 0.022f),
                        Quat::euler(-25 - (k % 2) * 14, a, float(k - 2) * -12), smallSeg, smallRings);
      }
      break;
    case Humanoid::Hair::Long:
      paint.shell(crown, hairR, 62, 122, shellSeg, shellRings);
      paint.ellipsoid(head + v(0, -0.07f, -0.05f), v(0.094f, 0.13f, 0.05f), Quat::euler(12, 0, 0), ballSeg, ballRings);
      for (float s : {-1.0f, 1.0f})
        paint.ellipsoid(head + v(s * 0.082f, -0.04f, 0.012f), v(0.024f, 0.085f, 0.045f), Quat::euler(0, 0, s * -6),
                        smallSeg, smallRings);
      paint.ellipsoid(head + v(-0.02f, 0.066f, 0.062f), v(0.07f, 0.025f, 0.03f), Quat::euler(-30, 0, 12), smallSeg,
                      smallRings);
      break;
    case Humanoid::Hair::Ponytail:
      paint.shell(crown, hairR, 60, 116, shellSeg, shellRings);
      paint.ellipsoid(head + v(0, -0.02f, -0.125f), v(0.036f, 0.09f, 0.036f), Quat::euler(28, 0, 0), smallSeg + 2,
                      smallRings + 1);
      paint.ellipsoid(head + v(0.02f, 0.066f, 0.062f), v(0.065f, 0.024f, 0.03f), Quat::euler(-28, 0, -12), smallSeg,
                      smallRings);
      // The colour changes only after the last piece of hair; a cap sets its own colours.
      paint.setColor(look.accent, Material::Fabric);
      paint.ellipsoid(head + v(0, 0.05f, -0.1f), v(0.022f, 0.018f, 0.018f), {}, smallSeg, smallRings);
      break;
    case Humanoid::Hair::Bun:
      paint.shell(crown, hairR, 60, 116, shellSeg, shellRings);
      paint.ellipsoid(head + v(0, 0.08f, -0.06f), v(0.048f, 0.045f, 0.048f), {}, smallSeg + 2, smallRings + 1);
      paint.ellipsoid(head + v(-0.02f, 0.066f, 0.062f), v(0.065f, 0.024f, 0.03f), Quat::euler(-28, 0, 12), smallSeg,
                      smallRings);
      break;
  }
  if (look.wear & Humanoid::kCap) {
    // A peaked cap in the uniform's colour with a band and a badge.
    paint.setColor(look.shirt, Material::Cloth);
    paint.shell(head + v(0, 0.028f, -0.004f), headR + v(0.016f, 0.005f, 0.018f), 84, 94, shellSeg, shellRings);
    paint.ellipsoid(head + v(0, 0.035f, 0.098f), v(0.074f, 0.009f, 0.055f), Quat::euler(-10, 0, 0), ballSeg, 4);
    paint.setColor(look.accent, Material::Cloth);
    paint.tube({head + v(0, 0.03f, -0.004f), head + v(0, 0.05f, -0.004f)},
               {r2(0.104f, 0.104f), r2(0.102f, 0.102f)}, shellSeg, false, false);
    paint.setColor(Color::rgb(215, 215, 205), Material::Metal);
    paint.ellipsoid(head + v(0, 0.075f, 0.098f), v(0.016f, 0.016f, 0.006f), {}, smallSeg, smallRings);
  }
  return mesh;
}

}  // namespace eng::anim
