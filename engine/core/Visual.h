#pragma once
// What the renderer draws, as plain data components: cameras, meshes, lights and
// text signs. Nothing here knows OpenGL; engine/render reads these each frame.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Texture.h"

namespace eng {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr bool operator==(const Color&) const = default;
  static constexpr Color rgb(int r, int g, int b, int a = 255) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
};

/// A camera; only cameras on active objects render. The one tagged "MainCamera" is the main camera.
class Camera : public Component {
 public:
  /// Vertical field of view, degrees (60 typical).
  float fieldOfView = 60;
  float nearClip = 0.1f, farClip = 500;
  /// Higher depth draws later (on top); the main camera usually 0.
  int depth = 0;
  Color clearColor = Color::rgb(135, 190, 235);

  /// The enabled camera on an active object tagged "MainCamera", or nullptr.
  static Camera* main();
  const void* registryTag() const override { return &RegistryTag<Camera>::tag; }
};

enum class MeshShape { Box, Capsule, Cylinder, Sphere, Plane };

/// What a surface is made of. The renderer gives each its own pattern, relief and shine on
/// top of the mesh colour; Plain is the colour alone.
enum class Material : uint8_t {
  Plain, Plaster, PaintedWall, Brick, FloorTiles, Wood, Grass, Asphalt, Concrete, Metal, Glass,
  Fabric, Skin, Hair, Cloth,
};
/// The material named as content writes it ("plaster", "painted-wall", "floor-tiles"),
/// nullopt for a name we do not know.
std::optional<Material> materialByName(std::string_view name);
/// The content name of a material ("brick").
std::string_view materialName(Material material);

/// A procedural mesh of unit size scaled by `size` (box: full extents; sphere/capsule/cylinder:
/// x = diameter, y = height; plane: x by z on the XZ plane), centred on the object.
class MeshRenderer : public Component {
 public:
  MeshShape shape = MeshShape::Box;
  Vec3 size = Vec3::one();
  /// Offset of the mesh centre from the object, in the object's local space.
  Vec3 offset;
  Color color;
  Material material = Material::Plain;
  /// Static geometry may be merged by the renderer; set for walls and floors that never move.
  bool isStatic = false;
  bool castShadows = true;
  /// Drawn in its own colour, without light or fog, see-through by the colour's alpha and
  /// softened towards its outline, after everything opaque (beacons, glows). Never static.
  bool unlit = false;
};

/// A text sign in the world, facing the object's forward (+Z) axis.
class TextSign : public Component {
 public:
  std::string text;
  /// Letter height, metres.
  float height = 0.5f;
  Color color = Color::rgb(255, 255, 255);
  Color background = Color::rgb(30, 60, 120);
};

/// A directional light; the first active one lights the scene (a default sun otherwise).
class Light : public Component {
 public:
  Color color = Color::rgb(255, 245, 230);
  float intensity = 1;
};

}  // namespace eng

namespace eng {

/// A procedurally drawn person standing on the object's origin, facing +Z. The renderer
/// poses head, body and limbs from the Animator on the same object, if any (walk cycle from
/// its "Speed"/"speed" parameter; named states such as "ElbowPunch" get their own pose).
class Humanoid : public Component {
 public:
  float heightMeters = 1.7f;
  Color skin = Color::rgb(224, 182, 150);
  Color shirt = Color::rgb(40, 90, 200);
  Color legs = Color::rgb(40, 40, 60);
  Color hair = Color::rgb(60, 40, 20);
  /// Longer hair and a skirt.
  bool feminine = false;

  // What the character generator adds: the cut and the clothes' details.
  enum class Hair : uint8_t { Short, Long, Ponytail, Bun, Spiky, Buzz };
  /// Things worn on top of the clothes, as flags.
  enum Wear : uint8_t { kTie = 1, kCap = 2, kBadge = 4, kBackpack = 8 };
  Hair hairStyle = Hair::Short;
  uint8_t wear = 0;
  /// The shirt under a jacket or jumper: collar and cuffs.
  Color collar = Color::rgb(245, 245, 240);
  Color shoes = Color::rgb(45, 35, 30);
  /// Tie, cap band, backpack: the one colour that stands out.
  Color accent = Color::rgb(200, 40, 50);
  /// Wider (above 1) or slighter (below 1) across the body.
  float build = 1;
  /// 1 draws the person solid; below 1, a soft see-through figure of that strength, unlit and
  /// without shadow (someone standing between the camera and the player); 0 not at all.
  float opacity = 1;

  const void* registryTag() const override { return &RegistryTag<Humanoid>::tag; }
};

}  // namespace eng
