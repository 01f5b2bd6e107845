// The campus's models, each made of a few chunky parts at real scale: desks 0.75 m, seats
// 0.45 m, doors 2.1 m. A model stands on its object's origin and faces +Z; its size is
// width (x), height, depth (z). Colliders cover what a walking character meets, never
// things on walls or flat on the floor.
#include "game/scenes/campus/CampusModels.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Engine.h"
#include "game/level/CameraSight.h"
#include "game/scenes/campus/CampusFurniture.h"
#include "game/scenes/campus/CampusKit.h"

namespace game::campus {

namespace {

using eng::Color;
using eng::Material;
using eng::MeshShape;
using eng::Object;
using eng::Vec2;
using eng::Vec3;

using palette::kCream;
using palette::kTeal;
using palette::kTerracotta;
using palette::kWarmWhite;
using palette::kWindowGlass;
// Plain colours shared by many builders below. The fourth argument, given for kGlass, is its
// alpha: 150 leaves the pane partly see-through, so whatever stands behind a glass part still
// shows.
const Color kDarkMetal = Color::rgb(62, 68, 74);
const Color kSteel = Color::rgb(176, 184, 190);
const Color kDarkWood = Color::rgb(107, 69, 40);
const Color kGlass = Color::rgb(156, 200, 216, 150);
const Color kPaper = Color::rgb(246, 244, 236);
// pick() gets the length of this table as a literal 5 at its callers, and the conifer tiers read
// entry 2 directly. Shortening or reordering the list therefore means visiting those calls too.
const Color kLeafGreens[] = {Color::rgb(74, 140, 62), Color::rgb(92, 158, 70), Color::rgb(60, 122, 64),
                             Color::rgb(110, 166, 72), Color::rgb(70, 132, 84)};
// Nine entries, passed to pick() as a literal 9; the pupil's chair draws from the first four
// alone. Entries 0, 1 and 4 are also read directly for the books on the reading table, the
// teacher's desk and the coffee table, so the order matters.
const Color kBookColours[] = {Color::rgb(176, 58, 46),  Color::rgb(40, 96, 150),  Color::rgb(214, 168, 60),
                              Color::rgb(52, 122, 90),  Color::rgb(120, 70, 130), Color::rgb(224, 110, 60),
                              Color::rgb(30, 60, 90),   Color::rgb(200, 190, 160), Color::rgb(150, 40, 70)};
// Seven entries, matching the literal 7 in parkedCar, which uses the table when a car comes
// without a colour of its own.
const Color kCarColours[] = {Color::rgb(200, 56, 48),  Color::rgb(48, 96, 170), Color::rgb(236, 236, 230),
                             Color::rgb(60, 62, 66),   Color::rgb(230, 186, 60), Color::rgb(70, 140, 110),
                             Color::rgb(150, 160, 170)};
// Five entries, indexed by a hash taken modulo 5 in bush and flowerBed. Removing one without
// changing those expressions would read past the end.
const Color kFlowerColours[] = {Color::rgb(236, 84, 96),  Color::rgb(250, 206, 70), Color::rgb(248, 248, 240),
                                Color::rgb(180, 100, 210), Color::rgb(250, 140, 60)};

// A repeatable fraction from 0 up to 0.9999 in steps of 1/10000: a hash of 123456 leaves 3456 and
// gives 0.3456. The same seed and salt give the same value on every run, so a campus looks alike
// each time it is built. Callers use different salts for values that should vary independently;
// sharing one ties the two values together.
float rnd(unsigned seed, unsigned salt) { return float(scramble(seed, salt) % 10000u) / 10000.0f; }

// A child turned about its local x (pitch) or z (roll): discs on walls, wheels, tilted leaves.
Object& turned(Kit& k, Object& o, const std::string& name, Vec3 at, float pitch, float yaw, float roll) {
  // Parts drawn on the returned child live in its turned space, which is how a box or cylinder
  // gets tilted although part() itself takes no rotation. A cylinder stands along its own y, so
  // pitch 90 turns its flat end to face +Z (clock, speaker cones) and roll 90 lays its axis along
  // x (wheels).
  Object& c = k.engine.createObject(o.name() + "_" + name, &o);
  c.setLocalPosition(at);
  c.setLocalRotation(eng::Quat::euler(pitch, yaw, roll));
  return c;
}

// Draws four square legs of thickness `t`, standing on the floor and reaching up to `h`. `inset`
// is the gap between the edge of the w by d footprint and the outer face of the leg. With w = 1.2,
// t = 0.04 and the default inset, the leg centres lie at x = ±0.54 and their outer faces at ±0.56,
// 0.04 inside the edge.
void legs(Kit& k, Object& o, float w, float d, float h, float t, Color c, Material m, float inset = 0.04f) {
  for (float sx : {-1.f, 1.f})
    for (float sz : {-1.f, 1.f})
      k.box(o, {sx * (w / 2 - inset - t / 2), h / 2, sz * (d / 2 - inset - t / 2)}, {t, h, t}, c, m);
}

// A table top on four legs; the top's colour and material are the piece's.
void tableTop(Kit& k, Object& o, const PieceDef& p, Vec3 s, float legT, Color legColour, Material legMaterial) {
  // The upper face of the slab ends exactly at s.y, so things laid on the table can be placed from
  // s.y upwards, and the legs stop at its underside. For a height of 0.75 the slab is centred at
  // 0.73 and the legs are 0.71 tall. No collider is added here; the calling builder chooses one
  // that also covers its seats.
  const float top = 0.04f;
  k.box(o, {0, s.y - top / 2, 0}, {s.x, top, s.z}, p.color, p.material);
  legs(k, o, s.x, s.z, s.y - top, legT, legColour, legMaterial);
}

// A chair of fixed size whose backrest is on its -Z side, so with `facing` 0 the sitter looks
// towards +Z, and 180 turns the chair round. It adds no collider: callers either cover the chair
// with the collider of the table or give it one of its own.
void chairAt(Kit& k, Object& o, Vec3 at, float facing, Color seat, Material m) {
  // Seat, back and legs hang on one turned child, so their offsets below are written for a chair
  // facing +Z whatever `facing` is.
  Object& c = turned(k, o, "Chair", at, 0, facing, 0);
  const float w = 0.44f, d = 0.42f, h = 0.45f;
  k.box(c, {0, h, 0}, {w, 0.04f, d}, seat, m);
  k.box(c, {0, h + 0.22f, -d / 2 + 0.02f}, {w, 0.3f, 0.03f}, seat, m);
  // The legs end at 0.45, the middle of the seat slab, which spans 0.43 to 0.47. Their tops are
  // hidden inside it, and no gap shows under the seat.
  legs(k, c, w, d, h, 0.03f, kDarkMetal, Material::Metal, 0.02f);
}

// A sign plate with lettering on a face of `o`, reading from +Z.
void lettering(Kit& k, Object& o, const std::string& text, Vec3 at, float letter, Color ink, Color plate) {
  // Builders hand over the text of the piece unchecked, so a piece without text must end here;
  // otherwise a bare plate object would be made for it.
  if (text.empty()) return;
  Object& s = k.engine.createObject(o.name() + "_Text", &o);
  s.setLocalPosition(at);
  auto& t = s.addComponent<eng::TextSign>();
  t.text = text;
  t.height = letter;
  t.color = ink;
  t.background = plate;
}

// ---- classroom, office

void desk(Kit& k, Object& o, const PieceDef& p) {
  // The top and legs take their size from the piece, so a desk may be resized in the data.
  // deskChair reuses this whole builder, collider included.
  tableTop(k, o, p, p.size, 0.04f, kDarkMetal, Material::Metal);
  k.box(o, {0, p.size.y - 0.2f, -p.size.z / 2 + 0.06f}, {p.size.x - 0.12f, 0.22f, 0.02f}, shade(p.color, -0.3f), p.material);
  // The collider fills the full box down to the floor, including the open space between the legs,
  // so a character stops at the edge of the desk instead of walking in under the top.
  k.solid(o, {0, p.size.y / 2, 0}, p.size);
}

// A pupil's desk with its chair behind it, both facing +Z.
void deskChair(Kit& k, Object& o, const PieceDef& p) {
  // desk() has already put a collider on `o`. The chair's collider further down therefore goes on
  // a child object, made through solidChild.
  desk(k, o, p);
  // Half the desk depth plus 0.3 puts the middle of the chair behind the desk: at z = -0.6 for a
  // desk 0.6 deep. The seat colour comes from the first four book colours and depends on the seed,
  // so the same desk keeps its chair colour.
  chairAt(k, o, {0, 0, -p.size.z / 2 - 0.3f}, 0, pick(kBookColours, 4, p.seed), Material::Plain);
  // Books and a pencil case on some desks, so the rows do not read as copies.
  if (scramble(p.seed, 3) % 2) k.box(o, {-0.25f, p.size.y + 0.02f, 0.05f}, {0.24f, 0.03f, 0.3f}, pick(kBookColours, 9, p.seed), Material::Plain);
  // Uses the same place and footprint as the chair drawn above, so the two must be moved together.
  // For a desk 0.6 deep this box spans z = -0.81 to -0.39, while the desk's own ends at -0.3.
  k.solidChild(o, "Seat", {0, 0.45f, -p.size.z / 2 - 0.3f}, {0.44f, 0.9f, 0.42f});
}

// The model has a fixed size: colour and material are read from the piece, but its size is not,
// and the collider repeats the constants of chairAt. A change to the chair there has to be
// repeated here and in deskChair.
void chair(Kit& k, Object& o, const PieceDef& p) {
  chairAt(k, o, {}, 0, p.color, p.material);
  k.solid(o, {0, 0.45f, 0}, {0.44f, 0.9f, 0.42f});
}

// The desk is seen from the front at +Z, where the class sits. The teacher's chair stands at -Z
// and faces the same way as the desk.
void teacherDesk(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // The slab is 0.04 thick with its upper face at s.y. The pedestal and the side panel are s.y -
  // 0.04 tall, which makes them end at its underside.
  k.box(o, {0, s.y - 0.02f, 0}, {s.x, 0.04f, s.z}, p.color, p.material);
  // A drawer pedestal on one side, a panel on the other, a modesty board at the front.
  k.box(o, {s.x / 2 - 0.25f, (s.y - 0.04f) / 2, 0}, {0.46f, s.y - 0.04f, s.z - 0.06f}, shade(p.color, -0.15f), p.material);
  // Three drawer handles at heights 0.15, 0.38 and 0.61. These are fixed metres rather than shares
  // of s.y, so they suit a desk of ordinary height.
  for (int i = 0; i < 3; ++i) k.box(o, {s.x / 2 - 0.25f, 0.15f + 0.23f * float(i), s.z / 2 - 0.025f}, {0.12f, 0.02f, 0.02f}, kSteel, Material::Metal);
  k.box(o, {-s.x / 2 + 0.03f, (s.y - 0.04f) / 2, 0}, {0.04f, s.y - 0.04f, s.z - 0.06f}, shade(p.color, -0.15f), p.material);
  k.box(o, {0, s.y / 2, s.z / 2 - 0.05f}, {s.x - 0.1f, s.y * 0.6f, 0.02f}, shade(p.color, -0.2f), p.material);
  // Papers, a stack of books and an apple.
  k.box(o, {-0.3f, s.y + 0.01f, 0}, {0.3f, 0.01f, 0.22f}, kPaper, Material::Plain);
  k.box(o, {0.35f, s.y + 0.06f, -0.1f}, {0.22f, 0.12f, 0.3f}, kBookColours[1], Material::Plain);
  k.box(o, {-0.6f, s.y + 0.045f, -0.15f}, {0.08f, 0.08f, 0.08f}, Color::rgb(200, 40, 40), Material::Plain);
  chairAt(k, o, {0, 0, -s.z / 2 - 0.35f}, 0, kTeal, Material::Plain);
  // Adding 0.3 to the depth and moving the centre back by 0.15 leaves the front face at s.z / 2
  // and extends only the back, towards the chair. For a depth of 0.8 the box runs from z = 0.4 to
  // -0.7.
  k.solid(o, {0, s.y / 2, -0.15f}, {s.x, s.y, s.z + 0.3f});
}

// A green board in a wooden frame with a chalk tray and the day's writing.
void blackboard(Kit& k, Object& o, const PieceDef& p) {
  // The size is that of the writing surface, whose lower edge is the origin. The frame adds 0.06
  // on each side and so reaches below y = 0, as does the chalk tray. A board is therefore placed
  // at the height where its surface should begin. It hangs on a wall and gets no collider.
  const Vec3 s = p.size;
  k.box(o, {0, s.y / 2, 0}, {s.x + 0.12f, s.y + 0.12f, 0.04f}, kDarkWood, Material::Wood);
  // The layers step forward from the wall: the frame ends at z = 0.02, the board at 0.03, and the
  // writing sits at 0.035. Keep that order when changing a thickness, or one layer hides or
  // flickers against the next.
  k.box(o, {0, s.y / 2, 0.02f}, {s.x, s.y, 0.02f}, p.color, p.material, false);
  k.box(o, {0, -0.04f, 0.06f}, {s.x, 0.04f, 0.1f}, kDarkWood, Material::Wood);
  for (int i = 0; i < 3; ++i) k.box(o, {-s.x / 3 + 0.15f * float(i), -0.01f, 0.07f}, {0.08f, 0.015f, 0.015f}, kWarmWhite, Material::Plain);
  // Chalk on a dark board, a dark marker on a white one: light writing on a whiteboard is lost
  // from the back of the room.
  const float light = 0.3f * p.color.r + 0.59f * p.color.g + 0.11f * p.color.b;
  // `light` weighs the channels roughly as the eye does, green most. The default dark green board
  // (44, 74, 58) comes to about 0.25 and gets chalk; a white board comes to 1 and gets the dark
  // blue ink.
  const Color ink = light > 0.6f ? Color::rgb(30, 56, 130) : Color::rgb(236, 240, 230);
  // Written as large as the board takes, so it reads from the back of the room: the lines fill
  // at most 60 % of its height and 90 % of its width (a letter is about 0.55 of its height wide).
  size_t lines = 1, longest = 0, run = 0;
  // Counts the lines and the longest of them. A newline closes the current run and starts the next
  // from zero, and it is not counted as a letter. The count is in chars, so a letter stored as
  // several bytes counts several times and makes the writing a little smaller.
  for (char c : p.text) {
    if (c == '\n') ++lines, run = 0;
    else longest = std::max(longest, ++run);
  }
  // The smallest of three limits: 0.3 m, the height shared among lines spaced 1.3 letters apart,
  // and the width shared by the longest line. On a 4 by 1.3 board, three lines with 24 letters in
  // the longest give 0.78 / 3.9 = 0.2 by height and 3.6 / 13.2 = 0.27 by width, so 0.2 is used.
  // The inner max keeps an empty text from dividing by zero.
  const float letter = std::min({0.3f, s.y * 0.6f / (1.3f * float(lines)), s.x * 0.9f / (0.55f * float(std::max<size_t>(longest, 1)))});
  lettering(k, o, p.text, {0, s.y * 0.55f, 0.035f}, letter, ink, p.color);
}

// A wall piece without a collider, round in shape: the diameter comes from p.size.x, while
// p.size.y only sets how high the centre lies above the origin.
void wallClock(Kit& k, Object& o, const PieceDef& p) {
  const float d = p.size.x;
  // The pitch of 90 points the axis of the cylinders out of the wall. Within this child, y is the
  // distance from the wall, which is why the white dial is raised by 0.02 in y to stand in front
  // of the dark rim.
  Object& face = turned(k, o, "Face", {0, p.size.y / 2, 0}, 90, 0, 0);
  k.part(face, MeshShape::Cylinder, {}, {d, 0.05f, d}, kDarkMetal, Material::Metal);
  k.part(face, MeshShape::Cylinder, {0, 0.02f, 0}, {d * 0.86f, 0.02f, d * 0.86f}, kWarmWhite, Material::Plain, false);
  // The hands are drawn on `o`, not on the turned face, so here z is the distance from the wall.
  // The longer hand points up and the shorter towards +x; both are fixed parts and show the same
  // time on every clock.
  k.box(o, {0, p.size.y / 2 + d * 0.14f, 0.04f}, {0.025f, d * 0.3f, 0.01f}, Color::rgb(30, 30, 30), Material::Plain, false);
  k.box(o, {d * 0.1f, p.size.y / 2, 0.045f}, {d * 0.22f, 0.02f, 0.01f}, Color::rgb(30, 30, 30), Material::Plain, false);
  // Marks at the four quarters, at 0.36 of the diameter from the centre, which keeps them inside
  // the white dial with its radius of 0.43.
  for (int i = 0; i < 4; ++i) {
    const float a = float(i) * 90 * eng::kDegToRad;
    k.box(o, {std::sin(a) * d * 0.36f, p.size.y / 2 + std::cos(a) * d * 0.36f, 0.035f}, {0.02f, 0.02f, 0.01f}, kDarkMetal, Material::Plain, false);
  }
}

// A printed poster: a coloured field, a picture block and lines of type.
void poster(Kit& k, Object& o, const PieceDef& p) {
  // Everything is laid out as a share of the poster's size, so a poster of any size keeps its
  // layout. The layers lie a few millimetres apart in z so that they do not flicker against each
  // other.
  const Vec3 s = p.size;
  const Color field = p.color;
  k.box(o, {0, s.y / 2, 0}, {s.x, s.y, 0.01f}, field, p.material, false);
  // The accent colour and the choice between disc and block both come from the seed, each through
  // its own hash input. Posters of one size and colour can thus still differ, and the same poster
  // looks the same on every run.
  const Color accent = pick(kBookColours, 9, p.seed + 5);
  if (scramble(p.seed, 1) % 2)
    k.part(turned(k, o, "Disc", {0, s.y * 0.62f, 0.008f}, 90, 0, 0), MeshShape::Cylinder, {}, {s.x * 0.55f, 0.01f, s.x * 0.55f}, accent,
           Material::Plain, false);
  else
    k.box(o, {0, s.y * 0.62f, 0.008f}, {s.x * 0.7f, s.y * 0.4f, 0.01f}, accent, Material::Plain, false);
  // Three bars standing for type, at 0.28, 0.20 and 0.12 of the height. The middle one is
  // narrower, 0.60 of the width against 0.75, so they read as lines of text.
  for (int i = 0; i < 3; ++i)
    k.box(o, {0, s.y * (0.28f - 0.08f * float(i)), 0.008f}, {s.x * (0.75f - 0.15f * float(i % 2)), s.y * 0.03f, 0.01f},
          shade(field, -0.6f), Material::Plain, false);
  // The plate behind the title has the colour of the poster's field, so only the letters stand
  // out.
  lettering(k, o, p.text, {0, s.y * 0.88f, 0.012f}, s.y * 0.07f, Color::rgb(30, 30, 40), field);
}

// Wood frame, sea and land are stacked outwards from the wall in that order. No collider is added,
// as the map hangs on a wall.
void worldMap(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  k.box(o, {0, s.y / 2, 0}, {s.x + 0.08f, s.y + 0.08f, 0.02f}, kDarkWood, Material::Wood, false);
  k.box(o, {0, s.y / 2, 0.011f}, {s.x, s.y, 0.01f}, p.color, p.material, false);
  // Continents, roughly where a reader expects them.
  const Color land = Color::rgb(120, 176, 92), sand = Color::rgb(214, 190, 120);
  // Each row holds centre x, centre y, width and height as fractions of the map, then a colour
  // code: 0 land, 1 sand, 2 white. x is measured from the middle and y from the lower edge. On a
  // map 2 by 1.2, the first row becomes a block 0.44 by 0.312 centred at x = -0.6, y = 0.816.
  const float land4[][5] = {{-0.30f, 0.68f, 0.22f, 0.26f, 0}, {-0.22f, 0.32f, 0.10f, 0.30f, 0}, {0.02f, 0.70f, 0.12f, 0.16f, 0},
                            {0.04f, 0.42f, 0.14f, 0.30f, 1}, {0.28f, 0.66f, 0.34f, 0.26f, 0}, {0.34f, 0.26f, 0.14f, 0.12f, 1},
                            {0.0f, 0.06f, 0.8f, 0.05f, 2}};
  for (const auto& c : land4)
    k.box(o, {c[0] * s.x, c[1] * s.y, 0.018f}, {c[2] * s.x, c[3] * s.y, 0.01f}, c[4] == 2 ? kWarmWhite : c[4] == 1 ? sand : land,
          Material::Plain, false);
  // The title stands on its own plate above the map, at s.y + 0.16, so the wall needs free room
  // over the top edge of the piece.
  lettering(k, o, p.text, {0, s.y + 0.16f, 0.02f}, 0.12f, kWarmWhite, kTeal);
}

// Fittings are placed at fixed distances from the two ends: the sink from -x, the glassware from
// +x. A longer bench gains free space in the middle, and a shorter one brings the two groups
// closer together.
void labBench(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  k.box(o, {0, (s.y - 0.05f) / 2, 0}, {s.x - 0.06f, s.y - 0.05f, s.z - 0.08f}, kTeal, Material::PaintedWall);
  // One handle per whole metre on both long sides. A bench 4 m long gets them at x = -1.5, -0.5,
  // 0.5 and 1.5; a length such as 4.6 also gives four, counted from the -x end.
  for (int i = 0; i < int(s.x / 1.0f); ++i) {
    const float x = -s.x / 2 + 0.5f + 1.0f * float(i);
    for (float sz : {-1.f, 1.f}) k.box(o, {x, s.y * 0.55f, sz * (s.z / 2 - 0.035f)}, {0.14f, 0.02f, 0.02f}, kSteel, Material::Metal);
  }
  k.box(o, {0, s.y - 0.025f, 0}, {s.x, 0.05f, s.z}, p.color, p.material);
  // A sink with its tap at one end, glassware at the other; the middle left free to work on.
  const float sinkX = -s.x / 2 + 0.45f;
  // The sink is a thin dark plate rising a few millimetres above the top, not a hollow. The small
  // lift keeps it from flickering against the surface it lies on.
  k.box(o, {sinkX, s.y + 0.003f, 0}, {0.45f, 0.01f, 0.35f}, Color::rgb(120, 128, 134), Material::Metal, false);
  k.box(o, {sinkX, s.y + 0.18f, -0.22f}, {0.04f, 0.36f, 0.04f}, kSteel, Material::Metal);
  k.box(o, {sinkX, s.y + 0.34f, -0.12f}, {0.03f, 0.03f, 0.22f}, kSteel, Material::Metal);
  // Shared by the glassware and the test tubes, whose loops both run to 4 and index it directly,
  // so it needs at least four entries.
  const Color liquids[] = {Color::rgb(90, 200, 120, 210), Color::rgb(80, 150, 240, 210), Color::rgb(240, 120, 60, 210),
                           Color::rgb(230, 80, 170, 210)};
  // Four vessels, stepping 0.26 inwards from the +x end and alternating between the two sides of
  // the middle line. On a 4 m bench they stand at x = 1.7, 1.44, 1.18 and 0.92. The even ones are
  // round flasks with a neck, the odd ones plain cylinders.
  for (int i = 0; i < 4; ++i) {
    const float x = s.x / 2 - 0.3f - 0.26f * float(i), z = (i % 2 ? 0.12f : -0.12f);
    if (i % 2 == 0) {
      k.part(o, MeshShape::Sphere, {x, s.y + 0.09f, z}, {0.16f, 0.16f, 0.16f}, liquids[i], Material::Glass);
      k.part(o, MeshShape::Cylinder, {x, s.y + 0.22f, z}, {0.05f, 0.12f, 0.05f}, kGlass, Material::Glass);
    } else {
      k.part(o, MeshShape::Cylinder, {x, s.y + 0.1f, z}, {0.12f, 0.2f, 0.12f}, liquids[i], Material::Glass);
    }
  }
  // A rack of test tubes.
  k.box(o, {s.x / 2 - 1.35f, s.y + 0.05f, 0.1f}, {0.32f, 0.02f, 0.1f}, kDarkWood, Material::Wood);
  // The tubes step by 0.08 across the rack above. On a 4 m bench they stand at x = 0.53 to 0.77
  // and the rack spans 0.49 to 0.81. Rack and tubes use the same distance from the end, so move
  // both together.
  for (int i = 0; i < 4; ++i)
    k.box(o, {s.x / 2 - 1.47f + 0.08f * float(i), s.y + 0.1f, 0.1f}, {0.025f, 0.16f, 0.025f}, liquids[i], Material::Glass);
  k.solid(o, {0, s.y / 2, 0}, s);
}

// A long table of screens and keyboards with a chair at each place.
void computerDesk(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  tableTop(k, o, p, s, 0.05f, kDarkMetal, Material::Metal);
  // One place per full 1.1 m, and at least one, so a short desk still gets a screen and the
  // division below has a valid divisor.
  const int places = std::max(1, int(s.x / 1.1f));
  for (int i = 0; i < places; ++i) {
    // Places are spread evenly over the whole length, each in the middle of its share. A 5 m desk
    // holds 4 places of 1.25 m, at x = -1.875, -0.625, 0.625 and 1.875.
    const float x = -s.x / 2 + s.x * (float(i) + 0.5f) / float(places);
    k.box(o, {x, s.y + 0.12f, 0.14f}, {0.05f, 0.18f, 0.04f}, kDarkMetal, Material::Metal);
    k.box(o, {x, s.y + 0.4f, 0.12f}, {0.56f, 0.36f, 0.04f}, Color::rgb(30, 32, 36), Material::Metal);
    const Color screen = i % 3 == 0 ? Color::rgb(90, 160, 230) : i % 3 == 1 ? Color::rgb(120, 200, 170) : Color::rgb(230, 200, 120);
    // The lit panel sits at z = 0.098, on the -Z side of the monitor's case, because the chairs
    // stand at -Z and look towards +Z.
    k.box(o, {x, s.y + 0.41f, 0.098f}, {0.5f, 0.3f, 0.01f}, screen, Material::Glass, false);
    k.box(o, {x, s.y + 0.012f, -0.15f}, {0.44f, 0.02f, 0.15f}, Color::rgb(50, 52, 58), Material::Plain);
    // A computer case stands on the floor beside every second place, so the row does not look
    // stamped.
    if (i % 2 == 0) k.box(o, {x - 0.35f, 0.25f, 0.05f}, {0.18f, 0.42f, 0.42f}, Color::rgb(44, 46, 52), Material::Metal);
    chairAt(k, o, {x, 0, -s.z / 2 - 0.3f}, 0, kTeal, Material::Fabric);
  }
  // The depth grows by 0.4 and the centre moves back by 0.2, so the collider keeps the front face
  // of the desk and reaches back over most of the chairs. One box serves the whole row; the gaps
  // between chairs are blocked as well.
  k.solid(o, {0, s.y / 2, -0.2f}, {s.x, s.y, s.z + 0.4f});
}

// ---- library

void bookRow(Kit& k, Object& o, float x0, float x1, float y, float h, float z, float depth, unsigned seed) {
  // Fills one shelf from x0 to x1 with coloured blocks standing on `y`. A block is 0.8 to 1.5
  // wide, so it stands for a run of books rather than a single one, which keeps the number of
  // parts low. Colours, widths, heights and gaps all follow from `seed`.
  float x = x0;
  unsigned n = 0;
  // Stopping 0.08 before the end avoids a sliver as the last block. The loop ends for any seed,
  // because each pass advances by at least 0.8 or by all the space left.
  while (x < x1 - 0.08f) {
    // The width is cut to what remains, so the last block cannot stick out through the side of the
    // shelf. With 2 m left and a random value of 0.5 the block is 1.15 wide; with 0.6 left it is
    // 0.6.
    const float w = std::min(x1 - x, 0.8f + 0.7f * rnd(seed, n * 3 + 1));
    // Books take 0.72 to 0.96 of the free height, so their tops are uneven and still stay below
    // the next shelf board.
    const float bh = h * (0.72f + 0.24f * rnd(seed, n * 3 + 2));
    k.box(o, {x + w / 2, y + bh / 2, z}, {w - 0.01f, bh, depth}, pick(kBookColours, 9, seed * 31 + n), Material::Plain);
    x += w;
    ++n;
    if (rnd(seed, n * 7) < 0.12f) x += 0.12f;  // a gap where a book is out
  }
}

void bookshelf(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // A shelf at least 0.7 deep stands free and carries books on both sides; a shallower one is
  // meant to have its back to a wall. This choice also decides where the back panel goes and how
  // deep the rows are.
  const bool bothSides = s.z >= 0.7f;
  // About one shelf per half metre, but at least two. A height of 2.4 gives 4 shelves with a pitch
  // of 2.3 / 4 = 0.575, and their books stand at y = 0.08, 0.655, 1.23 and 1.805.
  const int shelves = std::max(2, int(s.y / 0.5f));
  const float pitch = (s.y - 0.1f) / float(shelves);
  for (float sx : {-1.f, 1.f}) k.box(o, {sx * (s.x / 2 - 0.02f), s.y / 2, 0}, {0.04f, s.y, s.z}, p.color, p.material);
  k.box(o, {0, s.y - 0.02f, 0}, {s.x + 0.04f, 0.04f, s.z + 0.04f}, shade(p.color, -0.1f), p.material);
  // The panel divides a two-sided shelf down the middle. On a one-sided shelf it closes the back
  // at -Z.
  k.box(o, {0, s.y / 2, bothSides ? 0.f : -s.z / 2 + 0.01f}, {s.x - 0.06f, s.y, 0.02f}, shade(p.color, -0.2f), p.material);
  for (int i = 0; i < shelves; ++i) {
    const float y = 0.08f + pitch * float(i);
    k.box(o, {0, y - 0.015f, 0}, {s.x - 0.06f, 0.03f, s.z}, p.color, p.material);
    // With both sides filled, a depth of 1 gives rows 0.44 deep centred at z = ±0.25, which leaves
    // 0.03 free on each side of the middle plane for the panel. A one-sided shelf 0.5 deep gets a
    // single row of 0.42.
    const float depth = bothSides ? s.z / 2 - 0.06f : s.z - 0.08f;
    bookRow(k, o, -s.x / 2 + 0.05f, s.x / 2 - 0.05f, y, pitch - 0.06f, bothSides ? s.z / 4 : 0.02f, depth, p.seed * 17 + unsigned(i));
    // The multiplier and offset for the seed differ from those of the front row, so the two sides
    // of a shelf are not mirror images of each other.
    if (bothSides) bookRow(k, o, -s.x / 2 + 0.05f, s.x / 2 - 0.05f, y, pitch - 0.06f, -s.z / 4, depth, p.seed * 23 + unsigned(i) + 9);
  }
  k.solid(o, {0, s.y / 2, 0}, s);
}

// A reading table with two chairs on each long side and an open book.
void readingTable(Kit& k, Object& o, const PieceDef& p) {
  // The chairs stand a quarter of the length either side of the middle and face the table: those
  // at +Z are turned by 180, those at -Z by 0.
  const Vec3 s = p.size;
  tableTop(k, o, p, s, 0.06f, shade(p.color, -0.3f), p.material);
  for (float sx : {-0.25f, 0.25f})
    for (float sz : {-1.f, 1.f}) chairAt(k, o, {sx * s.x, 0, sz * (s.z / 2 + 0.28f)}, sz > 0 ? 180.f : 0.f, shade(p.color, -0.2f), p.material);
  k.box(o, {-0.2f * s.x, s.y + 0.015f, 0.1f}, {0.4f, 0.02f, 0.28f}, kPaper, Material::Plain);
  // The cover is a little larger than the pages, 0.42 by 0.3 against 0.4 by 0.28, and its top lies
  // lower, so it shows as a rim round them.
  k.box(o, {-0.2f * s.x, s.y + 0.01f, 0.1f}, {0.42f, 0.012f, 0.3f}, kBookColours[0], Material::Plain);
  k.part(o, MeshShape::Cylinder, {0.3f * s.x, s.y + 0.2f, 0}, {0.03f, 0.4f, 0.03f}, Color::rgb(190, 160, 60), Material::Metal);
  k.box(o, {0.3f * s.x, s.y + 0.42f, 0}, {0.24f, 0.12f, 0.24f}, Color::rgb(90, 140, 90), Material::Plain);
  // The collider adds 0.45 on each long side to take in the chairs. A table 1.1 deep gets a box 2
  // deep, so a character walks round table and chairs together.
  k.solid(o, {0, s.y / 2, 0}, {s.x, s.y, s.z + 0.9f});
}

void globe(Kit& k, Object& o, const PieceDef& p) {
  // Width is the diameter of the ball, and s.z is not read. The ball is placed so that its top
  // touches s.y: at 1.0 high and 0.45 wide, its centre lies at 0.775.
  const Vec3 s = p.size;
  k.part(o, MeshShape::Cylinder, {0, 0.02f, 0}, {s.x * 0.6f, 0.04f, s.x * 0.6f}, kDarkWood, Material::Wood);
  k.part(o, MeshShape::Cylinder, {0, s.y * 0.3f, 0}, {0.04f, s.y * 0.6f, 0.04f}, kDarkWood, Material::Wood);
  k.part(o, MeshShape::Sphere, {0, s.y - s.x / 2, 0}, {s.x, s.x, s.x}, p.color, p.material);
  // Land is a second, flatter ball, smaller than the sea but off centre. Only where it pokes
  // through the sea does it show: towards +x it reaches 0.12 + 0.41 = 0.53 of the width from the
  // middle against the sea's 0.5. Shrinking or centring it would hide it inside.
  k.part(o, MeshShape::Sphere, {s.x * 0.12f, s.y - s.x / 2 + s.x * 0.1f, s.x * 0.1f}, {s.x * 0.82f, s.x * 0.6f, s.x * 0.86f},
         Color::rgb(120, 176, 92), Material::Plain);
  k.solid(o, {0, s.y / 2, 0}, {s.x, s.y, s.x});
}

// ---- counters and dining

// A counter with a top that overhangs the front, a coloured front panel and its name on it.
void counter(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // The body is moved back by 0.05 and ends 0.1 short of the front, leaving room for the coloured
  // panel ahead of it. At a depth of 0.8 the body ends at z = 0.3, the panel lies between 0.33 and
  // 0.37, and the top overhangs to 0.43.
  k.box(o, {0, (s.y - 0.05f) / 2, -0.05f}, {s.x - 0.1f, s.y - 0.05f, s.z - 0.1f}, kCream, Material::Plaster);
  k.box(o, {0, (s.y - 0.05f) / 2, s.z / 2 - 0.05f}, {s.x - 0.04f, s.y - 0.25f, 0.04f}, p.color, p.material);
  k.box(o, {0, 0.05f, s.z / 2 - 0.06f}, {s.x - 0.04f, 0.1f, 0.05f}, kDarkWood, Material::Wood);
  k.chamferedBox(o, {0, s.y - 0.025f, 0}, {s.x + 0.06f, 0.05f, s.z + 0.06f}, kDarkWood, Material::Wood, 0.015f);
  lettering(k, o, p.text, {0, s.y * 0.55f, s.z / 2 + 0.01f}, 0.16f, kWarmWhite, kTeal);
  // A bell, a tray of leaflets and a screen for whoever sits behind it.
  k.box(o, {s.x * 0.3f, s.y + 0.04f, 0.1f}, {0.08f, 0.06f, 0.08f}, Color::rgb(220, 180, 60), Material::Metal);
  k.box(o, {-s.x * 0.3f, s.y + 0.02f, 0.05f}, {0.3f, 0.04f, 0.22f}, kPaper, Material::Plain);
  k.box(o, {0, s.y + 0.2f, -s.z / 2 + 0.15f}, {0.5f, 0.32f, 0.04f}, Color::rgb(30, 32, 36), Material::Metal);
  k.solid(o, {0, s.y / 2, 0}, s);
}

// A steel serving counter behind a glass guard, with trays of food.
void servingCounter(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  k.box(o, {0, (s.y - 0.05f) / 2, 0}, {s.x - 0.06f, s.y - 0.05f, s.z - 0.06f}, p.color, p.material);
  k.box(o, {0, 0.35f, s.z / 2 - 0.02f}, {s.x - 0.1f, 0.05f, 0.03f}, kTerracotta, Material::PaintedWall);
  k.box(o, {0, s.y - 0.025f, 0}, {s.x, 0.05f, s.z}, kSteel, Material::Metal);
  // The guard stands ahead of the middle, on the customers' side, with the food pans behind it.
  // The steel ledge in front of it is where trays slide along.
  k.box(o, {0, s.y + 0.22f, s.z * 0.15f}, {s.x - 0.1f, 0.4f, 0.02f}, kGlass, Material::Glass, false);
  k.box(o, {0, s.y + 0.01f, s.z * 0.35f}, {s.x, 0.03f, 0.3f}, kSteel, Material::Metal);
  const Color foods[] = {Color::rgb(236, 200, 90), Color::rgb(200, 80, 50), Color::rgb(110, 170, 70), Color::rgb(240, 230, 200),
                         Color::rgb(170, 110, 60)};
  // One pan per 0.6 m, two at the least. A 4 m counter gets 6 pans in shares of 0.667, each drawn
  // 0.587 wide so that 0.08 stays free between neighbours. The five foods repeat when there are
  // more pans.
  const int pans = std::max(2, int(s.x / 0.6f));
  for (int i = 0; i < pans; ++i) {
    const float x = -s.x / 2 + s.x * (float(i) + 0.5f) / float(pans);
    k.box(o, {x, s.y + 0.02f, -0.1f}, {s.x / float(pans) - 0.08f, 0.04f, 0.36f}, kSteel, Material::Metal);
    k.box(o, {x, s.y + 0.045f, -0.1f}, {s.x / float(pans) - 0.14f, 0.03f, 0.3f}, foods[i % 5], Material::Plain);
  }
  k.solid(o, {0, s.y / 2, 0}, s);
}

// A dining table with benches along both long sides and trays with a plate and a cup.
void trayTable(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  tableTop(k, o, p, s, 0.06f, kDarkMetal, Material::Metal);
  // Benches stand 0.3 outside both long edges. For a table 1.2 deep their centres are at z = ±0.9
  // and their outer edges at ±1.06.
  for (float sz : {-1.f, 1.f}) {
    k.box(o, {0, 0.44f, sz * (s.z / 2 + 0.3f)}, {s.x - 0.2f, 0.05f, 0.32f}, shade(p.color, -0.15f), p.material);
    for (float sx : {-1.f, 1.f}) k.box(o, {sx * (s.x / 2 - 0.3f), 0.21f, sz * (s.z / 2 + 0.3f)}, {0.05f, 0.42f, 0.24f}, kDarkMetal, Material::Metal);
  }
  const Color trays[] = {Color::rgb(200, 90, 60), Color::rgb(60, 120, 170), Color::rgb(90, 150, 90)};
  // A place per full 0.9 m on each side, at least one. A 3 m table gets three, at x = -1, 0 and 1.
  const int places = std::max(1, int(s.x / 0.9f));
  for (int i = 0; i < places; ++i)
    for (float sz : {-1.f, 1.f}) {
      // Leaves about a third of the places empty. The second hash input, i * 2 plus 0 or 1 for the
      // side, is different for each seat, so the two sides of a table are decided separately.
      if (scramble(p.seed, unsigned(i) * 2 + (sz > 0)) % 3 == 0) continue;
      const float x = -s.x / 2 + s.x * (float(i) + 0.5f) / float(places), z = sz * s.z * 0.25f;
      k.box(o, {x, s.y + 0.012f, z}, {0.42f, 0.02f, 0.32f}, trays[unsigned(i) % 3], Material::Plain);
      k.box(o, {x - 0.05f, s.y + 0.03f, z}, {0.22f, 0.02f, 0.2f}, kWarmWhite, Material::Plain);
      k.box(o, {x - 0.05f, s.y + 0.05f, z}, {0.12f, 0.04f, 0.1f}, Color::rgb(230, 180, 80), Material::Plain);
    }
  // Half a metre is added on both sides, so a table 1.2 deep gets a collider out to z = ±1.1, just
  // past the benches.
  k.solid(o, {0, s.y / 2, 0}, {s.x, s.y, s.z + 1.0f});
}

void menuBoard(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  k.box(o, {0, s.y / 2, 0}, {s.x + 0.08f, s.y + 0.08f, 0.03f}, kDarkWood, Material::Wood, false);
  k.box(o, {0, s.y / 2, 0.016f}, {s.x, s.y, 0.01f}, p.color, p.material, false);
  // Letters are an eighth of the board's height but no taller than 0.14. The default height of 1.1
  // gives 0.1375. The plate repeats the board's colour, so only the writing shows.
  lettering(k, o, p.text, {0, s.y / 2, 0.03f}, std::min(0.14f, s.y / 8), kWarmWhite, p.color);
}

void vendingMachine(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  k.chamferedBox(o, {0, s.y / 2, 0}, s, p.color, p.material, 0.03f);
  // The window is set off to the left, from -0.43 to 0.19 of the width, to leave the right-hand
  // side for the dark panel, which spans 0.26 to 0.42. Both lie just ahead of the front face so
  // they do not flicker against it.
  k.box(o, {-s.x * 0.12f, s.y * 0.6f, s.z / 2 + 0.005f}, {s.x * 0.62f, s.y * 0.6f, 0.01f}, kGlass, Material::Glass, false);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      k.box(o, {-s.x * 0.36f + c * s.x * 0.16f, s.y * (0.38f + r * 0.14f), s.z / 2 - 0.06f}, {0.08f, 0.12f, 0.08f},
            pick(kBookColours, 9, unsigned(r * 4 + c)), Material::Plain);
  k.box(o, {s.x * 0.34f, s.y * 0.62f, s.z / 2 + 0.005f}, {s.x * 0.16f, s.y * 0.25f, 0.01f}, kDarkMetal, Material::Metal, false);
  k.box(o, {0, s.y * 0.12f, s.z / 2 + 0.005f}, {s.x * 0.6f, s.y * 0.1f, 0.01f}, Color::rgb(20, 20, 24), Material::Plain, false);
  k.solid(o, {0, s.y / 2, 0}, s);
}

// ---- staff room, office

void lockers(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // The door count is rounded, not cut off, so doors stay near 0.4 wide: 2.4 gives 6 doors of 0.4,
  // and 2.5 gives 6 of about 0.417. A very narrow piece still gets one door, which also keeps the
  // next division valid.
  const int doors = std::max(1, int(std::round(s.x / 0.4f)));
  const float dw = s.x / float(doors);
  // The darker body stops 0.04 short of the front, and the doors are hung ahead of it with 0.025
  // between them. The body showing through those gaps draws the dark lines between the doors.
  k.box(o, {0, s.y / 2, -0.02f}, {s.x, s.y, s.z - 0.04f}, shade(p.color, -0.2f), p.material);
  for (int i = 0; i < doors; ++i) {
    const float x = -s.x / 2 + dw * (float(i) + 0.5f);
    const Color c = i % 2 ? p.color : shade(p.color, 0.08f);
    k.box(o, {x, s.y / 2, s.z / 2 - 0.02f}, {dw - 0.025f, s.y - 0.08f, 0.02f}, c, p.material);
    k.box(o, {x, s.y - 0.3f, s.z / 2 - 0.005f}, {dw * 0.5f, 0.12f, 0.01f}, shade(c, -0.3f), p.material, false);
    k.box(o, {x + dw * 0.3f, s.y * 0.5f, s.z / 2 + 0.005f}, {0.03f, 0.12f, 0.02f}, kSteel, Material::Metal, false);
  }
  k.solid(o, {0, s.y / 2, 0}, s);
}

void coffeeCorner(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  k.box(o, {0, (s.y - 0.04f) / 2, 0}, {s.x - 0.04f, s.y - 0.04f, s.z - 0.04f}, p.color, p.material);
  // Two cupboard doors, one in the middle of each half of the front. They stay 0.04 narrower than
  // their half, so a line of the darker body separates them.
  for (int i = 0; i < 2; ++i) k.box(o, {-s.x / 4 + s.x / 2 * float(i), s.y / 2, s.z / 2 - 0.01f}, {s.x / 2 - 0.04f, s.y - 0.16f, 0.02f}, shade(p.color, 0.1f), p.material);
  k.box(o, {0, s.y - 0.02f, 0}, {s.x, 0.04f, s.z}, Color::rgb(70, 70, 74), Material::Concrete);
  // The coffee machine, a kettle and a row of mugs.
  k.chamferedBox(o, {-s.x * 0.28f, s.y + 0.22f, -0.05f}, {0.32f, 0.44f, 0.36f}, Color::rgb(40, 40, 44), Material::Metal, 0.02f);
  k.box(o, {-s.x * 0.28f, s.y + 0.12f, 0.1f}, {0.14f, 0.02f, 0.1f}, kSteel, Material::Metal);
  k.box(o, {s.x * 0.05f, s.y + 0.12f, 0}, {0.18f, 0.24f, 0.18f}, kSteel, Material::Metal);
  const Color mugs[] = {kTerracotta, kTeal, Color::rgb(240, 200, 60), kWarmWhite};
  // The loop indexes `mugs` directly and needs its four entries. On a counter 1.8 wide the mugs
  // stand from x = 0.396 in steps of 0.11.
  for (int i = 0; i < 4; ++i)
    k.box(o, {s.x * 0.22f + 0.11f * float(i), s.y + 0.05f, 0.08f}, {0.08f, 0.1f, 0.08f}, mugs[i], Material::Plain);
  k.solid(o, {0, s.y / 2, 0}, s);
}

void sofa(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  const Color c = p.color;
  k.box(o, {0, 0.2f, 0}, {s.x, 0.3f, s.z}, shade(c, -0.15f), p.material);
  // One cushion per full 0.7 m, at least one; a sofa 2 m wide gets two.
  const int seats = std::max(1, int(s.x / 0.7f));
  // What is left between the two armrests, each 0.18 wide. The cushions share this and not the
  // full width: 1.64 / 2 less a gap of 0.03 gives 0.79 each on a 2 m sofa.
  const float inner = s.x - 0.36f;
  for (int i = 0; i < seats; ++i)
    k.box(o, {-inner / 2 + inner * (float(i) + 0.5f) / float(seats), 0.42f, 0.08f},
          {inner / float(seats) - 0.03f, 0.16f, s.z - 0.3f}, c, p.material);
  k.chamferedBox(o, {0, s.y * 0.62f, -s.z / 2 + 0.13f}, {s.x - 0.1f, s.y * 0.72f, 0.24f}, c, p.material, 0.05f);
  for (float sx : {-1.f, 1.f}) k.chamferedBox(o, {sx * (s.x / 2 - 0.09f), 0.38f, 0}, {0.18f, 0.46f, s.z}, shade(c, -0.05f), p.material, 0.04f);
  // One pale throw cushion at the -x end only, leaning against the back.
  k.chamferedBox(o, {-s.x / 2 + 0.4f, 0.62f, -s.z / 2 + 0.33f}, {0.36f, 0.32f, 0.12f}, shade(c, 0.45f), Material::Fabric, 0.04f);
  for (float sx : {-1.f, 1.f})
    for (float sz : {-1.f, 1.f}) k.box(o, {sx * (s.x / 2 - 0.08f), 0.025f, sz * (s.z / 2 - 0.08f)}, {0.06f, 0.05f, 0.06f}, kDarkWood, Material::Wood);
  k.solid(o, {0, s.y / 2, 0}, s);
}

// Flat on the floor, so it casts no shadow and has no collider. The three planes lie 4 mm apart:
// at the same height the border, field and middle would flicker through one another. The height
// given in the data is not read.
void rug(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  k.part(o, MeshShape::Plane, {0, 0.03f, 0}, {s.x, 1, s.z}, shade(p.color, -0.25f), p.material, false);
  k.part(o, MeshShape::Plane, {0, 0.034f, 0}, {s.x - 0.24f, 1, s.z - 0.24f}, p.color, p.material, false);
  k.part(o, MeshShape::Plane, {0, 0.038f, 0}, {s.x * 0.5f, 1, s.z * 0.4f}, shade(p.color, 0.35f), p.material, false);
}

void coffeeTable(Kit& k, Object& o, const PieceDef& p) {
  tableTop(k, o, p, p.size, 0.05f, shade(p.color, -0.3f), p.material);
  k.box(o, {0.1f, p.size.y + 0.03f, 0}, {0.3f, 0.05f, 0.22f}, kBookColours[4], Material::Plain);
  k.box(o, {-0.2f, p.size.y + 0.06f, 0.05f}, {0.09f, 0.12f, 0.09f}, kWarmWhite, Material::Plain);
  k.solid(o, {0, p.size.y / 2, 0}, p.size);
}

void pottedPlant(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // The pot is as tall as it is wide, and its width stops growing once the plant is 0.6 wide. A
  // plant of 0.6 stands in a pot of 0.42; a plant 1 m wide has the same pot under a wider crown.
  const float pot = std::min(s.x, 0.6f) * 0.7f;
  k.part(o, MeshShape::Cylinder, {0, pot * 0.5f, 0}, {pot, pot, pot}, kTerracotta, Material::Concrete);
  // Two balls of leaves on roughly opposite sides of the stem, at 0 and 160 degrees plus up to 40
  // from the seed. For a plant 1.3 tall with a pot of 0.42 they are centred at 0.772 and 0.992,
  // the second higher than the first.
  for (int i = 0; i < 2; ++i) {
    const float a = float(i) * 160 + 40 * rnd(p.seed, unsigned(i)), r = s.x * 0.14f;
    const float h = pot + (s.y - pot) * (0.4f + 0.25f * float(i));
    k.part(o, MeshShape::Sphere, {std::sin(a * eng::kDegToRad) * r, h, std::cos(a * eng::kDegToRad) * r},
           {s.x * 0.6f, (s.y - pot) * 0.6f, s.x * 0.6f}, pick(kLeafGreens, 5, p.seed + unsigned(i)), Material::Plain);
  }
  // Only as wide as the pot: the leaves hang over it, and a character may brush past them.
  k.solid(o, {0, s.y / 2, 0}, {pot, s.y, pot});
}

void cabinet(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  k.chamferedBox(o, {0, s.y / 2, 0}, s, p.color, p.material, 0.02f);
  // A drawer per 0.45 m of height and two at the least: 1.4 gives three, each with a share of
  // 0.467 and a front 0.04 smaller, so a line of the cabinet shows between them.
  const int drawers = std::max(2, int(s.y / 0.45f));
  for (int i = 0; i < drawers; ++i) {
    const float y = s.y * (float(i) + 0.5f) / float(drawers);
    k.box(o, {0, y, s.z / 2 + 0.003f}, {s.x - 0.08f, s.y / float(drawers) - 0.04f, 0.01f}, shade(p.color, 0.06f), p.material, false);
    k.box(o, {0, y + 0.05f, s.z / 2 + 0.015f}, {0.2f, 0.025f, 0.02f}, kSteel, Material::Metal, false);
  }
  k.solid(o, {0, s.y / 2, 0}, s);
}

// The principal's desk: heavy wood, a leather inlay, a lamp and a name plate.
void bigDesk(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // Each pedestal reaches from 0.01 to 0.55 inside its end of the desk. That leaves s.x - 1.1
  // between them, exactly the width of the panel drawn next, so the two widths depend on each
  // other.
  for (float sx : {-1.f, 1.f}) k.chamferedBox(o, {sx * (s.x / 2 - 0.28f), (s.y - 0.05f) / 2, 0}, {0.54f, s.y - 0.05f, s.z - 0.06f}, shade(p.color, -0.1f), p.material, 0.02f);
  k.box(o, {0, s.y * 0.55f, s.z / 2 - 0.06f}, {s.x - 1.1f, s.y * 0.7f, 0.04f}, shade(p.color, -0.2f), p.material);
  k.chamferedBox(o, {0, s.y - 0.025f, 0}, {s.x + 0.08f, 0.05f, s.z + 0.08f}, p.color, p.material, 0.015f);
  k.box(o, {0, s.y + 0.003f, -0.05f}, {s.x * 0.5f, 0.01f, s.z * 0.5f}, Color::rgb(40, 90, 60), Material::Fabric, false);
  k.part(o, MeshShape::Cylinder, {s.x * 0.38f, s.y + 0.18f, -0.25f}, {0.03f, 0.34f, 0.03f}, Color::rgb(190, 160, 60), Material::Metal);
  k.box(o, {s.x * 0.38f, s.y + 0.36f, -0.2f}, {0.24f, 0.12f, 0.24f}, Color::rgb(60, 110, 70), Material::Plain);
  k.box(o, {-s.x * 0.34f, s.y + 0.05f, s.z * 0.3f}, {0.36f, 0.08f, 0.06f}, Color::rgb(200, 170, 80), Material::Metal);
  k.box(o, {-s.x * 0.36f, s.y + 0.02f, -0.1f}, {0.3f, 0.03f, 0.24f}, kPaper, Material::Plain);
  k.solid(o, {0, s.y / 2, 0}, s);
}

void officeChair(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // Five feet, 72 degrees apart. Each is a box on its own turned child, starting at the centre and
  // reaching 0.44 of the width outwards, so the same offsets serve for all five.
  for (int i = 0; i < 5; ++i) {
    Object& leg = turned(k, o, "Leg" + std::to_string(i), {0, 0.04f, 0}, 0, float(i) * 72, 0);
    k.box(leg, {0, 0, s.x * 0.22f}, {0.05f, 0.04f, s.x * 0.44f}, kDarkMetal, Material::Metal);
  }
  k.part(o, MeshShape::Cylinder, {0, 0.27f, 0}, {0.06f, 0.42f, 0.06f}, kSteel, Material::Metal);
  k.chamferedBox(o, {0, 0.5f, 0}, {s.x, 0.1f, s.z * 0.9f}, p.color, p.material, 0.03f);
  // The backrest starts a little above the seat and ends just under the full height: for 1.2 it is
  // 0.6 tall and centred at 0.875, spanning 0.575 to 1.175.
  k.chamferedBox(o, {0, 0.55f + (s.y - 0.55f) / 2, -s.z / 2 + 0.06f}, {s.x * 0.9f, s.y - 0.6f, 0.1f}, p.color, p.material, 0.03f);
  for (float sx : {-1.f, 1.f}) k.box(o, {sx * (s.x / 2 + 0.02f), 0.68f, 0}, {0.05f, 0.04f, s.z * 0.6f}, kDarkMetal, Material::Metal);
  k.solid(o, {0, s.y / 2, 0}, {s.x, s.y, s.z});
}

// A flag on a pole: indoors on a weighted base, outdoors on a plinth with a finial.
void flag(Kit& k, Object& o, const PieceDef& p, bool outdoor) {
  const Vec3 s = p.size;
  const float pole = outdoor ? 0.12f : 0.05f;
  if (outdoor) {
    k.chamferedBox(o, {0, 0.2f, 0}, {1.2f, 0.4f, 1.2f}, kCream, Material::Concrete, 0.05f);
    k.box(o, {0, 0.42f, 0}, {0.8f, 0.04f, 0.8f}, kTerracotta, Material::Brick);
  } else {
    k.part(o, MeshShape::Cylinder, {0, 0.04f, 0}, {0.4f, 0.08f, 0.4f}, kDarkMetal, Material::Metal);
  }
  k.part(o, MeshShape::Cylinder, {0, s.y / 2, 0}, {pole, s.y, pole}, outdoor ? kWarmWhite : Color::rgb(200, 170, 80), Material::Metal);
  k.part(o, MeshShape::Sphere, {0, s.y + pole, 0}, {pole * 2, pole * 2, pole * 2}, Color::rgb(220, 180, 60), Material::Metal);
  // `top` is the upper edge of the cloth, just below the tip of the pole. It and the cloth's size
  // are fixed for each of the two cases, while the pole follows s.y.
  const float fw = outdoor ? 1.8f : 0.8f, fh = outdoor ? 1.1f : 0.5f, top = s.y - (outdoor ? 0.2f : 0.1f);
  // Three bands of the school's colours with a crest, hanging in a slight wave.
  const Color bands[] = {kTeal, kWarmWhite, kTerracotta};
  // The bands hang one below the other, each a third of the cloth's height, with their inner edge
  // at the pole. Indoors at a height of 2.2 the cloth starts at 2.1, and the bands are centred at
  // about 2.02, 1.85 and 1.68.
  for (int i = 0; i < 3; ++i) {
    Object& band = turned(k, o, "Flag" + std::to_string(i), {pole / 2 + fw / 2, top - fh * (float(i) + 0.5f) / 3, 0}, 0,
                          outdoor ? 8 : 0, 0);
    k.box(band, {}, {fw, fh / 3, 0.02f}, bands[i], Material::Cloth, true);
  }
  k.part(turned(k, o, "Crest", {pole / 2 + fw * 0.5f, top - fh / 2, outdoor ? -0.13f : 0.f}, 90, outdoor ? 8.f : 0.f, 0), MeshShape::Cylinder,
         {0, outdoor ? 0 : 0.015f, 0}, {fh * 0.42f, 0.03f, fh * 0.42f}, Color::rgb(230, 190, 70), Material::Cloth);
  // Outdoors the wide plinth is what a character meets, so a low box over it is enough. The indoor
  // flag has only a small base, and its box runs up the full height of the pole.
  if (outdoor) k.solid(o, {0, 0.5f, 0}, {1.2f, 1.0f, 1.2f});
  else k.solid(o, {0, s.y / 2, 0}, {0.4f, s.y, 0.4f});
}
// These two wrappers fix the extra argument, so that both flags fit the same builder signature as
// the other entries in pieceKinds().
void flagStand(Kit& k, Object& o, const PieceDef& p) { flag(k, o, p, false); }
void flagPole(Kit& k, Object& o, const PieceDef& p) { flag(k, o, p, true); }

// ---- store room

void storageShelf(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  for (float sx : {-1.f, 1.f})
    for (float sz : {-1.f, 1.f}) k.box(o, {sx * (s.x / 2 - 0.02f), s.y / 2, sz * (s.z / 2 - 0.02f)}, {0.04f, s.y, 0.04f}, p.color, p.material);
  // The number of boards is fixed and only their spacing follows the height: at 2.1 they lie at
  // 0.12, 0.753, 1.387 and 2.02.
  const int levels = 4;
  for (int i = 0; i < levels; ++i) {
    const float y = 0.12f + (s.y - 0.2f) * float(i) / float(levels - 1);
    k.box(o, {0, y, 0}, {s.x, 0.03f, s.z}, shade(p.color, 0.1f), p.material);
    // The top board stays empty: the loop ends after drawing it and before any boxes are put on
    // it.
    if (i == levels - 1) break;
    float x = -s.x / 2 + 0.06f;
    for (unsigned n = 0; x < s.x / 2 - 0.2f; ++n) {
      // Boxes are 0.25 to 0.55 wide and 0.2 to 0.45 tall, whatever the spacing of the boards. The
      // default spacing of 0.633 clears the tallest; on a rack lower than about 1.64 they would
      // reach into the board above.
      const float w = 0.25f + 0.3f * rnd(p.seed + unsigned(i), n), h = 0.2f + 0.25f * rnd(p.seed, n + 40 + unsigned(i));
      // Ends the row when the next box would run into the upright, rather than squeezing it. The
      // space left at the end therefore differs from board to board.
      if (x + w > s.x / 2 - 0.04f) break;
      // Every third box is a coloured one; the others are cardboard, up to a tenth lighter or
      // darker so that a row does not merge into one block.
      const Color c = n % 3 == 2 ? pick(kBookColours, 9, p.seed + n) : shade(Color::rgb(196, 160, 110), rnd(p.seed, n) * 0.2f - 0.1f);
      k.box(o, {x + w / 2, y + 0.015f + h / 2, 0}, {w - 0.03f, h, s.z - 0.1f}, c, n % 3 == 2 ? Material::Plain : Material::Fabric);
      x += w;
    }
  }
  k.solid(o, {0, s.y / 2, 0}, s);
}

void boxes(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  const Color card = Color::rgb(196, 158, 104);
  k.box(o, {0, s.y * 0.25f, 0}, {s.x, s.y * 0.5f, s.z}, card, p.material);
  // Tape round the carton: 5 mm wider than the box, so its ends stand clear of the cardboard
  // instead of flickering in the same plane.
  k.box(o, {0, s.y * 0.25f, 0}, {s.x + 0.005f, 0.05f, s.z * 0.2f}, Color::rgb(230, 220, 190), Material::Plain, false);
  // The upper box stands on its own child at half the height, turned by 12 to 42 degrees. Its tape
  // is drawn on the same child and turns with it.
  Object& top = turned(k, o, "Top", {s.x * 0.05f, s.y * 0.5f, -s.z * 0.05f}, 0, 12 + 30 * rnd(p.seed, 1), 0);
  k.box(top, {0, s.y * 0.2f, 0}, {s.x * 0.75f, s.y * 0.4f, s.z * 0.75f}, shade(card, -0.08f), p.material);
  k.box(top, {0, s.y * 0.2f, 0}, {s.x * 0.75f + 0.005f, 0.04f, s.z * 0.15f}, Color::rgb(230, 220, 190), Material::Plain, false);
  // For about half of the seeds a third, smaller box stands on the floor at the +x side.
  if (scramble(p.seed, 2) % 2) k.box(o, {s.x * 0.65f, s.y * 0.15f, s.z * 0.2f}, {s.x * 0.45f, s.y * 0.3f, s.z * 0.45f}, shade(card, 0.08f), p.material);
  // The collider is stretched to that side whether or not the third box is there: it covers -0.5
  // to 0.7 of the width.
  k.solid(o, {s.x * 0.1f, s.y / 2, 0}, {s.x * 1.2f, s.y, s.z});
}

void lightSwitch(Kit& k, Object& o, const PieceDef& p) {
  k.box(o, {0, p.size.y / 2, 0}, {p.size.x, p.size.y, 0.015f}, p.color, p.material, false);
  k.box(o, {0, p.size.y * 0.55f, 0.012f}, {p.size.x * 0.35f, p.size.y * 0.3f, 0.012f}, shade(p.color, -0.15f), p.material, false);
}

void noticeBoard(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  k.box(o, {0, s.y / 2, 0}, {s.x + 0.06f, s.y + 0.06f, 0.03f}, kDarkWood, Material::Wood, false);
  k.box(o, {0, s.y / 2, 0.016f}, {s.x, s.y, 0.01f}, p.color, p.material, false);
  const Color notes[] = {kPaper, Color::rgb(250, 230, 120), Color::rgb(170, 220, 240), Color::rgb(250, 190, 200)};
  // Counts over all columns and is the input for each note's colour, tilt and shift. Restarting it
  // per column would make the columns copies of one another and repeat the names of the notes.
  int n = 0;
  // Notes go up in columns 0.34 apart and rows 0.32 apart, for as long as they fit. A board 1.6 by
  // 1 holds four columns of three. Each note is tilted by up to 5 degrees either way and pushed
  // sideways by less than 0.05.
  for (float x = -s.x / 2 + 0.2f; x < s.x / 2 - 0.15f; x += 0.34f)
    for (float y = 0.2f; y < s.y - 0.15f; y += 0.32f, ++n)
      k.box(turned(k, o, "Note" + std::to_string(n), {x + 0.05f * rnd(p.seed, unsigned(n)), y, 0.024f}, 0, 0, 10 * rnd(p.seed, unsigned(n) + 50) - 5),
            {}, {0.22f, 0.26f, 0.005f}, notes[scramble(p.seed, unsigned(n)) % 4], Material::Plain, false);
  lettering(k, o, p.text, {0, s.y + 0.14f, 0.02f}, 0.12f, kWarmWhite, kTeal);
}

void trophyCabinet(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  k.box(o, {0, 0.3f, 0}, {s.x, 0.6f, s.z}, p.color, p.material);
  k.box(o, {0, s.y - 0.04f, 0}, {s.x, 0.08f, s.z}, p.color, p.material);
  k.box(o, {0, (s.y + 0.6f) / 2, -s.z / 2 + 0.02f}, {s.x, s.y - 0.6f, 0.04f}, Color::rgb(40, 70, 90), Material::Fabric);
  // The two glass shelves have fixed heights, 0.62 and 1.12, just above the wooden base, which is
  // 0.6 tall. With a cup on the upper shelf reaching 1.52, the default cabinet of 1.8 has room
  // under its lid, and a much lower one would not.
  for (int shelf = 0; shelf < 2; ++shelf) {
    const float y = 0.62f + 0.5f * float(shelf);
    k.box(o, {0, y, 0}, {s.x - 0.04f, 0.02f, s.z - 0.04f}, kGlass, Material::Glass);
    for (int i = 0; i < 3; ++i) {
      // Cups alternate between 0.2 and 0.28 in height, and the shelf number is added in, so a tall
      // cup on one shelf stands over a short one on the other.
      const float x = -s.x / 3 + s.x / 3 * float(i), h = 0.2f + 0.08f * float((i + shelf) % 2);
      k.part(o, MeshShape::Cylinder, {x, y + 0.04f, 0}, {0.1f, 0.06f, 0.1f}, kDarkWood, Material::Wood);
      k.part(o, MeshShape::Cylinder, {x, y + 0.04f + h / 2, 0}, {0.03f, h, 0.03f}, Color::rgb(226, 186, 60), Material::Metal);
      k.part(o, MeshShape::Sphere, {x, y + 0.06f + h, 0}, {0.14f, 0.12f, 0.14f}, Color::rgb(236, 196, 70), Material::Metal);
    }
  }
  k.box(o, {0, (s.y + 0.6f) / 2, s.z / 2}, {s.x, s.y - 0.68f, 0.01f}, kGlass, Material::Glass, false);
  k.solid(o, {0, s.y / 2, 0}, s);
}

// ---- concert hall

void stage(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  k.box(o, {0, (s.y - 0.05f) / 2, 0.05f}, {s.x - 0.1f, s.y - 0.05f, s.z - 0.1f}, Color::rgb(60, 40, 36), Material::Fabric);
  // The boards of the floor end exactly at s.y, the height that the collider below also has.
  k.chamferedBox(o, {0, s.y - 0.025f, 0}, {s.x, 0.05f, s.z}, p.color, p.material, 0.02f);
  k.box(o, {0, s.y - 0.1f, s.z / 2}, {s.x, 0.08f, 0.03f}, Color::rgb(220, 180, 70), Material::Metal);
  // Steps up at the middle of the front, and a row of footlights.
  for (int i = 0; i < 2; ++i) {
    const float h = s.y * float(i + 1) / 3;
    // The two steps rise by a third of the stage height each, the lower one further out. At 0.6
    // high, the first is 0.2 tall at 0.55 in front of the stage, the second 0.4 tall at 0.25, and
    // the stage itself is the third rise.
    k.box(o, {0, h / 2, s.z / 2 + 0.25f + 0.3f * float(1 - i)}, {1.6f, h, 0.3f}, p.color, p.material);
  }
  // Seven lamps from -0.42 to 0.42 of the width, close to the front edge.
  for (int i = 0; i < 7; ++i)
    k.box(o, {-s.x * 0.42f + s.x * 0.14f * float(i), s.y + 0.04f, s.z / 2 - 0.12f}, {0.12f, 0.08f, 0.12f},
          Color::rgb(255, 236, 180), Material::Glass);
  k.solid(o, {0, s.y / 2, 0}, s);
}

// Drapes gathered at both sides, a pelmet across the top and a backdrop.
void curtain(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  const Color c = p.color;
  // The darker backdrop hangs behind the drapes and spans the whole width. The piece hangs at the
  // back of a stage and gets no collider.
  k.box(o, {0, s.y / 2, -0.1f}, {s.x, s.y, 0.04f}, shade(c, -0.35f), p.material, false);
  k.box(o, {0, s.y - 0.3f, 0.1f}, {s.x, 0.6f, 0.12f}, c, p.material);
  k.box(o, {0, s.y - 0.62f, 0.15f}, {s.x, 0.06f, 0.04f}, Color::rgb(220, 180, 70), Material::Cloth);
  for (float side : {-1.f, 1.f})
    for (int i = 0; i < 4; ++i) {
      // Folds are counted inwards from the side, 0.38 apart, four on each side. The gathered part
      // is thus about 1.57 wide however wide the curtain is: at 16 m an opening of nearly 12.9 m
      // stays between the sides. Alternate folds differ in depth and shade so they can be told
      // apart.
      const float x = side * (s.x / 2 - 0.25f - 0.38f * float(i));
      k.box(o, {x, (s.y - 0.6f) / 2, 0.06f + 0.04f * float(i % 2)}, {0.36f, s.y - 0.6f, 0.14f}, i % 2 ? shade(c, -0.12f) : c, p.material);
    }
}

void seatRow(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // Seats are about 0.56 wide and then stretched to fill the row: 7 m gives 12 seats of 0.583. The
  // lower bound of one matters twice, for the division below and for the step of the loop that
  // draws the end panels.
  const int seats = std::max(1, int(s.x / 0.56f));
  const float w = s.x / float(seats);
  k.box(o, {0, 0.1f, -0.1f}, {s.x, 0.06f, 0.1f}, kDarkMetal, Material::Metal);
  // The step equals the seat count, so this runs exactly twice, for i = 0 and i = seats: one panel
  // at each end of the row. With a count of zero it would not end.
  for (int i = 0; i <= seats; i += seats) k.box(o, {-s.x / 2 + w * float(i), 0.32f, -0.05f}, {0.05f, 0.64f, s.z * 0.8f}, kDarkMetal, Material::Metal);
  for (int i = 0; i < seats; ++i) {
    const float x = -s.x / 2 + w * (float(i) + 0.5f);
    k.box(o, {x, 0.44f, 0.04f}, {w - 0.06f, 0.1f, s.z * 0.6f}, p.color, p.material);
    k.box(o, {x, 0.72f, -s.z / 2 + 0.08f}, {w - 0.06f, 0.52f, 0.1f}, shade(p.color, -0.08f), p.material);
  }
  k.solid(o, {0, 0.45f, 0}, {s.x, 0.9f, s.z});
}

void speaker(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  k.chamferedBox(o, {0, s.y / 2, 0}, s, p.color, p.material, 0.02f);
  // A wide cone below and a narrower one above, 0.7 and 0.4 of the cabinet's width, turned to face
  // +Z.
  for (int i = 0; i < 2; ++i)
    k.part(turned(k, o, "Cone" + std::to_string(i), {0, s.y * (0.3f + 0.42f * float(i)), s.z / 2}, 90, 0, 0), MeshShape::Cylinder, {},
           {s.x * (0.7f - 0.3f * float(i)), 0.02f, s.x * (0.7f - 0.3f * float(i))}, Color::rgb(70, 70, 76), Material::Fabric, false);
  k.solid(o, {0, s.y / 2, 0}, s);
}

void piano(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  k.chamferedBox(o, {0, s.y / 2 + 0.1f, -s.z * 0.2f}, {s.x, s.y - 0.2f, s.z * 0.6f}, p.color, p.material, 0.03f);
  k.box(o, {0, 0.72f, s.z * 0.2f}, {s.x - 0.1f, 0.06f, s.z * 0.3f}, p.color, p.material);
  k.box(o, {0, 0.76f, s.z * 0.22f}, {s.x - 0.2f, 0.02f, s.z * 0.2f}, kWarmWhite, Material::Plain);
  // Black keys over 24 white-key steps. In each group of seven, steps 2 and 6 are left out, which
  // gives the familiar grouping of two and three.
  for (int i = 0; i < 24; ++i)
    if (i % 7 != 2 && i % 7 != 6) k.box(o, {-s.x / 2 + 0.15f + (s.x - 0.3f) * float(i) / 24, 0.78f, s.z * 0.18f}, {0.025f, 0.02f, 0.1f}, Color::rgb(20, 20, 20), Material::Plain, false);
  for (float sx : {-1.f, 1.f}) k.box(o, {sx * (s.x / 2 - 0.05f), 0.35f, s.z * 0.25f}, {0.06f, 0.7f, 0.06f}, p.color, p.material);
  // The stool belongs to the model and stands in front of the keys. The collider below is 0.5
  // deeper than the piano, half of it towards the stool.
  k.box(o, {0, 0.24f, s.z / 2 + 0.2f}, {0.7f, 0.48f, 0.34f}, p.color, p.material);
  k.solid(o, {0, s.y / 2, 0}, {s.x, s.y, s.z + 0.5f});
}

// ---- the yard

void tree(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  const unsigned seed = p.seed;
  // One seed decides everything about a tree, starting here: about one in four is a conifer with
  // stacked tiers, the others have a round crown. A tree keeps its shape for as long as its seed
  // stays the same.
  const bool conifer = scramble(seed, 4) % 4 == 0;
  // The trunk takes up less of the height under a conifer. A tree 6 m tall has a trunk of 2.52
  // with a round crown and of 1.8 as a conifer, and it is never thinner than 0.18.
  const float trunkH = s.y * (conifer ? 0.3f : 0.42f), trunkW = std::max(0.18f, s.x * 0.09f);
  k.part(o, MeshShape::Cylinder, {0, trunkH / 2, 0}, {trunkW, trunkH, trunkW}, p.color, p.material);
  if (conifer) {
    // Three cylinders, narrowing to 1, 0.72 and 0.44 of the width. Their spacing and their height
    // are both 0.3 of what lies above the trunk, so they stack without gaps. The lowest starts
    // below the top of the trunk and hides its end.
    for (int i = 0; i < 3; ++i) {
      const float f = 1 - 0.28f * float(i);
      Object& tier = turned(k, o, "Tier" + std::to_string(i), {0, trunkH * 0.8f + (s.y - trunkH) * 0.3f * float(i), 0}, 0,
                            45 * rnd(seed, unsigned(i)), 0);
      k.part(tier, MeshShape::Cylinder, {0, (s.y - trunkH) * 0.16f, 0}, {s.x * f, (s.y - trunkH) * 0.3f, s.x * f},
             shade(kLeafGreens[2], -0.1f * float(i % 2)), Material::Grass);
    }
  } else {
    // Two or three smaller balls are set round the big one to break up its outline.
    const int blobs = 2 + int(scramble(seed, 5) % 2);
    const Color leaf = pick(kLeafGreens, 5, seed);
    const float crownY = trunkH + (s.y - trunkH) * 0.45f;
    k.part(o, MeshShape::Sphere, {0, crownY, 0}, {s.x * 0.8f, (s.y - trunkH) * 0.8f, s.z * 0.8f}, leaf, Material::Grass);
    for (int i = 0; i < blobs; ++i) {
      // The balls are spread evenly round the trunk, then each is turned by up to 40 degrees. The
      // added numbers 9, 20, 30, 40 and 50 keep the hash inputs for angle, distance, size, height
      // and shade apart, so these vary independently.
      const float a = (360.0f / float(blobs) * float(i) + 40 * rnd(seed, unsigned(i) + 9)) * eng::kDegToRad;
      const float r = s.x * (0.2f + 0.12f * rnd(seed, unsigned(i) + 20)), f = 0.45f + 0.2f * rnd(seed, unsigned(i) + 30);
      k.part(o, MeshShape::Sphere, {std::sin(a) * r, crownY + (s.y - trunkH) * (0.12f * rnd(seed, unsigned(i) + 40) - 0.05f), std::cos(a) * r},
             {s.x * f, (s.y - trunkH) * f * 0.9f, s.z * f}, shade(leaf, 0.18f * rnd(seed, unsigned(i) + 50) - 0.08f), Material::Grass);
    }
  }
  // Only the trunk is solid, with 0.05 to spare on each side, so characters can walk under the
  // crown. The height of 3 m is more than a character needs and does not follow the tree's size.
  k.solid(o, {0, 1.5f, 0}, {trunkW + 0.1f, 3, trunkW + 0.1f});
  // The crown is no solid to walk into, but it hides the player as a wall would: the camera
  // comes in front of it rather than looking through the leaves from behind.
  const float bottom = conifer ? trunkH * 0.8f : trunkH + (s.y - trunkH) * 0.05f;
  // Together with `bottom`, this is the span of the leaves, following the crown shapes drawn
  // above. If the proportions of the crown change, these must change with them.
  const float top = conifer ? s.y : trunkH + (s.y - trunkH) * 0.9f;
  auto& crown = o.addComponent<ViewBlocker>();
  // The blocker is an upright round-ended shape: `base` is the centre of its lower end and
  // `height` the distance up to the upper one. The radius is limited to half the span, so it
  // cannot reach outside it. A 6 m conifer 3.2 wide spans 1.44 to 6 and gets radius 1.44, base
  // 2.88 and height 1.68.
  crown.radius = std::min(s.x * (conifer ? 0.45f : 0.55f), (top - bottom) / 2);
  crown.base = {0, bottom + crown.radius, 0};
  // When half the span limits the radius, nothing remains between the two ends and the shape is a
  // ball. The max removes a tiny negative value left by rounding. The default round crown,
  // spanning about 2.69 to 5.65, is such a case.
  crown.height = std::max(0.0f, top - bottom - 2 * crown.radius);
}

void bush(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  const int blobs = 2 + int(scramble(p.seed, 6) % 2);
  for (int i = 0; i < blobs; ++i) {
    // Balls are spread over the middle half of the width: with three on a bush 1.4 wide, at x =
    // -0.35, 0 and 0.35. The inner max protects the division should the count ever be one. The
    // height of the centre follows the ball's own size factor, so each ball just touches the
    // ground.
    const float x = s.x * (float(i) / float(std::max(1, blobs - 1)) - 0.5f) * 0.5f, f = 0.6f + 0.3f * rnd(p.seed, unsigned(i));
    k.part(o, MeshShape::Sphere, {x, s.y * f * 0.5f, s.z * 0.1f * (rnd(p.seed, unsigned(i) + 3) - 0.5f)}, {s.x * f, s.y * f, s.z * f},
           shade(pick(kLeafGreens, 5, p.seed + unsigned(i)), 0.1f * rnd(p.seed, unsigned(i) + 7) - 0.05f), p.material);
  }
  // About half of the bushes flower. The blossoms sit on the +Z side, and as their colour uses one
  // fixed hash input, a bush flowers in a single colour.
  if (scramble(p.seed, 8) % 2)
    for (int i = 0; i < 5; ++i)
      k.box(o, {s.x * (rnd(p.seed, unsigned(i) + 60) - 0.5f) * 0.6f, s.y * (0.6f + 0.2f * rnd(p.seed, unsigned(i) + 70)), s.z * 0.36f},
            {0.1f, 0.1f, 0.1f}, kFlowerColours[scramble(p.seed, 9) % 5], Material::Plain, false);
  // Narrower than the drawn bush by a fifth, so a character can brush the outer leaves without
  // being stopped.
  k.solid(o, {0, s.y / 2, 0}, {s.x * 0.8f, s.y, s.z * 0.8f});
}

void hedge(Kit& k, Object& o, const PieceDef& p) {
  k.chamferedBox(o, {0, p.size.y / 2, 0}, p.size, p.color, p.material, 0.1f);
  k.solid(o, {0, p.size.y / 2, 0}, p.size);
}

void lawn(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // Ground pieces lie at slightly different heights so that those on top win: here the darker
  // border at 0.014, the grass at 0.016 and the stripes at 0.017. The upper plane is 0.3 smaller,
  // which leaves 0.15 of border on each side.
  k.part(o, MeshShape::Plane, {0, 0.014f, 0}, {s.x, 1, s.z}, shade(p.color, -0.12f), p.material, false);
  k.part(o, MeshShape::Plane, {0, 0.016f, 0}, {s.x - 0.3f, 1, s.z - 0.3f}, p.color, p.material, false);
  // Mowing stripes.
  for (int i = 0; i < int(s.x / 4.8f); i += 2)
    k.part(o, MeshShape::Plane, {-s.x / 2 + 2.4f + 4.8f * float(i) + 0.15f, 0.017f, 0}, {4.8f, 1, s.z - 0.3f}, shade(p.color, 0.06f), p.material, false);
}

// A raised bed: a brick kerb with a stone cap round dark soil, planted with clumps of leaves
// in staggered rows, each clump flowering in one colour, as a gardener plants them.
void flowerBed(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // The soil fills three quarters of the height, so the kerb stands above it: at 0.3 high, the
  // soil ends at 0.225. The plants below are placed from this level.
  const float kerb = 0.12f, cap = 0.04f, soil = s.y * 0.75f;
  const Color capColour = Color::rgb(226, 214, 192);
  for (float sz : {-1.f, 1.f}) {
    k.box(o, {0, s.y / 2, sz * (s.z / 2 - kerb / 2)}, {s.x, s.y, kerb}, p.color, p.material);
    k.box(o, {0, s.y + cap / 2, sz * (s.z / 2 - kerb / 2)}, {s.x + 0.04f, cap, kerb + 0.04f}, capColour, Material::Concrete);
  }
  for (float sx : {-1.f, 1.f}) {
    // The end kerbs are shortened by two kerb widths to fit between the long ones. Running them
    // the full depth would put two bricks in the same place at the corners.
    k.box(o, {sx * (s.x / 2 - kerb / 2), s.y / 2, 0}, {kerb, s.y, s.z - 2 * kerb}, p.color, p.material);
    k.box(o, {sx * (s.x / 2 - kerb / 2), s.y + cap / 2, 0}, {kerb + 0.04f, cap, s.z - 2 * kerb}, capColour, Material::Concrete);
  }
  k.box(o, {0, soil / 2, 0}, {s.x - 2 * kerb, soil, s.z - 2 * kerb}, Color::rgb(84, 60, 42), Material::Concrete, false);
  const float pitch = 0.72f, rowPitch = 0.5f;
  // The area to plant, 0.15 inside the kerb all round. A bed 3 by 1.2 leaves 2.46 by 0.66. In a
  // bed less than about 0.54 long nothing is left and the planting loop draws no clumps.
  const float innerX = s.x - 2 * kerb - 0.3f, innerZ = s.z - 2 * kerb - 0.3f;
  // Rows are at most about half a metre apart, and both edges get one: 0.66 gives two rows, at z =
  // -0.33 and 0.33. A very narrow bed still gets a single row.
  const int rows = std::max(1, int(innerZ / rowPitch) + 1);
  // Numbers the clumps through the whole bed and is not reset per row, so that no two rows repeat
  // the same leaves and colours.
  unsigned n = 0;
  for (int row = 0; row < rows; ++row) {
    // A single row goes in the middle; without that case the division by rows - 1 would be by
    // zero.
    const float z = rows == 1 ? 0 : -innerZ / 2 + innerZ * float(row) / float(rows - 1);
    const float shift = row % 2 ? pitch / 2 : 0;
    // Odd rows start half a step further in, which staggers the planting. In the default bed the
    // first row has clumps at x = -1.23, -0.51, 0.21 and 0.93, the second at -0.87, -0.15 and
    // 0.57. The small tolerance keeps a last clump that rounding has pushed just past the edge.
    for (float x = -innerX / 2 + shift; x <= innerX / 2 + 1e-3f; x += pitch, ++n) {
      // Each clump uses hash inputs n * 5 to n * 5 + 2, so the shift and height of one clump do
      // not share a value with those of the next. The shift is at most 0.04 either way.
      const float jx = 0.08f * (rnd(p.seed, n * 5) - 0.5f), jz = 0.08f * (rnd(p.seed, n * 5 + 1) - 0.5f);
      const float h = 0.85f + 0.3f * rnd(p.seed, n * 5 + 2);
      const Color leaf = pick(kLeafGreens, 5, p.seed * 7 + n);
      const Vec3 c{x + jx, soil, z + jz};
      k.box(o, {c.x, c.y + 0.1f * h, c.z}, {0.44f, 0.2f * h, 0.36f}, leaf, Material::Grass);
      const Color bloom = kFlowerColours[scramble(p.seed, n + 31) % 5];
      const float spots[3][2] = {{-0.12f, 0.07f}, {0.12f, 0.09f}, {0.0f, -0.1f}};
      // Three blossoms at fixed places on the clump, one of them lighter, so the flowers read as
      // several heads of one plant. Their height scales with `h`, as the leaves do.
      for (int f = 0; f < 3; ++f)
        k.box(o, {c.x + spots[f][0], c.y + (0.22f + 0.04f * float(f % 2)) * h, c.z + spots[f][1]}, {0.12f, 0.08f, 0.12f},
              f == 2 ? shade(bloom, 0.25f) : bloom, Material::Plain, false);
    }
  }
  k.solid(o, {0, s.y / 2, 0}, s);
}

void bench(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  for (int i = 0; i < 3; ++i) k.box(o, {0, 0.45f, -s.z / 2 + 0.1f + 0.14f * float(i)}, {s.x, 0.04f, 0.11f}, p.color, p.material);
  for (int i = 0; i < 2; ++i) {
    // The two back slats lean away from the sitter. The upper one is also set 0.02 further back,
    // so both follow the same slope.
    Object& back = turned(k, o, "Back" + std::to_string(i), {0, 0.62f + 0.14f * float(i), -s.z / 2 + 0.04f - 0.02f * float(i)}, -12, 0, 0);
    k.box(back, {}, {s.x, 0.1f, 0.04f}, p.color, p.material);
  }
  for (float sx : {-1.f, 1.f}) {
    const float x = sx * (s.x / 2 - 0.2f);
    k.box(o, {x, 0.22f, 0}, {0.06f, 0.44f, s.z - 0.1f}, kDarkMetal, Material::Metal);
    k.box(o, {x, 0.62f, -s.z / 2 + 0.04f}, {0.06f, 0.4f, 0.06f}, kDarkMetal, Material::Metal);
    k.box(o, {x, 0.62f, 0}, {0.06f, 0.05f, s.z - 0.1f}, kDarkMetal, Material::Metal);
  }
  // The collider has a fixed height of 0.9, close to the top of the backrest, and covers the seat,
  // so a character walks round the bench.
  k.solid(o, {0, 0.45f, 0}, {s.x, 0.9f, s.z});
}

void lampPost(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  k.box(o, {0, 0.25f, 0}, {0.3f, 0.5f, 0.3f}, p.color, p.material);
  k.part(o, MeshShape::Cylinder, {0, s.y / 2, 0}, {0.12f, s.y, 0.12f}, p.color, p.material);
  // The arm and the lamp reach out towards +Z, to about 0.9 from the post. The collider below
  // covers just the post, so the ground under the lamp stays free to walk on.
  k.box(o, {0, s.y - 0.05f, 0.35f}, {0.08f, 0.08f, 0.8f}, p.color, p.material);
  k.box(o, {0, s.y - 0.12f, 0.7f}, {0.34f, 0.12f, 0.44f}, p.color, p.material);
  k.box(o, {0, s.y - 0.2f, 0.7f}, {0.26f, 0.05f, 0.36f}, Color::rgb(255, 240, 200), Material::Glass, false);
  k.solid(o, {0, s.y / 2, 0}, {0.3f, s.y, 0.3f});
}

void bin(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  k.part(o, MeshShape::Cylinder, {0, s.y * 0.45f, 0}, {s.x, s.y * 0.9f, s.x}, p.color, p.material);
  k.part(o, MeshShape::Cylinder, {0, s.y * 0.95f, 0}, {s.x * 1.08f, s.y * 0.1f, s.x * 1.08f}, shade(p.color, -0.15f), p.material);
  k.box(o, {0, s.y * 0.95f, s.x * 0.42f}, {s.x * 0.4f, s.y * 0.06f, 0.04f}, kDarkMetal, Material::Plain);
  k.solid(o, {0, s.y / 2, 0}, {s.x, s.y, s.x});
}

void bikeRack(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // At least two hoops, one per 0.7 m: 3.5 gives five, at x = -1.4, -0.7, 0, 0.7 and 1.4.
  const int hoops = std::max(2, int(s.x / 0.7f));
  for (int i = 0; i < hoops; ++i) {
    const float x = -s.x / 2 + s.x * (float(i) + 0.5f) / float(hoops);
    for (float sz : {-1.f, 1.f}) k.box(o, {x, s.y / 2, sz * s.z * 0.35f}, {0.05f, s.y, 0.05f}, p.color, p.material);
    k.box(o, {x, s.y, 0}, {0.05f, 0.05f, s.z * 0.75f}, p.color, p.material);
  }
  // Two bikes parked in it.
  const Color frames[] = {Color::rgb(40, 110, 200), Color::rgb(220, 70, 60)};
  for (int b = 0; b < 2; ++b) {
    // Each bike stands 0.28 to the side of the midpoint between two hoops. In the default rack the
    // midpoints are at -1.05 and 0.35, so the bikes are at x = -0.77 and 0.63.
    const float x = -s.x / 2 + s.x * (float(b * 2) + 1.0f) / float(hoops) + 0.28f;
    for (float sz : {-0.55f, 0.55f}) {
      // The roll of 90 lays the wheel's axis along x, so the bike points along z. The radius of
      // 0.33 under a centre at 0.34 puts the tyre on the ground.
      Object& wheel = turned(k, o, "Wheel" + std::to_string(b) + (sz > 0 ? "F" : "R"), {x, 0.34f, sz}, 0, 0, 90);
      k.part(wheel, MeshShape::Cylinder, {}, {0.66f, 0.05f, 0.66f}, Color::rgb(30, 30, 30), Material::Plain);
    }
    k.box(o, {x, 0.55f, 0}, {0.04f, 0.04f, 0.9f}, frames[b], Material::Metal);
    Object& down = turned(k, o, "Down" + std::to_string(b), {x, 0.45f, 0.1f}, 35, 0, 0);
    k.box(down, {}, {0.04f, 0.04f, 0.6f}, frames[b], Material::Metal);
    k.box(o, {x, 0.78f, -0.3f}, {0.1f, 0.04f, 0.22f}, Color::rgb(30, 30, 30), Material::Fabric);
    k.box(o, {x, 0.88f, 0.45f}, {0.5f, 0.03f, 0.03f}, Color::rgb(40, 40, 40), Material::Metal);
  }
  k.solid(o, {0, s.y / 2, 0}, s);
}

// A goal: posts and bar, a frame back along the ground, and a net: a fine see-through veil
// that reads as mesh from the pitch, knotted with cords so it keeps its shape up close.
void goal(Kit& k, Object& o, const PieceDef& p) {
  // The mouth lies at z = 0 and the net runs back to z = -s.z, so a goal is placed by its goal
  // line and not by the middle of its depth. Its open side faces +Z.
  const Vec3 s = p.size;
  const float t = 0.12f, mesh = 0.6f, cordT = 0.018f;
  const Color cord = Color::rgb(236, 236, 236);
  // The veil is a thin sheet with an alpha of 70, unlit so that it looks equally pale from both
  // sides, and not static, which keeps it from being merged with the solid parts.
  auto veil = [&](Vec3 c, Vec3 size) {
    auto& r = k.box(o, c, size, Color::rgb(236, 240, 244, 70), Material::Cloth, false);
    r.unlit = true;
    r.isStatic = false;
  };
  for (float sx : {-1.f, 1.f}) {
    k.box(o, {sx * s.x / 2, s.y / 2, 0}, {t, s.y, t}, p.color, p.material);
    k.box(o, {sx * s.x / 2, 0.03f, -s.z / 2}, {0.06f, 0.06f, s.z}, p.color, p.material);
    k.box(o, {sx * s.x / 2, s.y - 0.03f, -s.z / 2}, {0.04f, 0.04f, s.z}, p.color, p.material);
    k.box(o, {sx * s.x / 2, s.y / 2, -s.z}, {0.05f, s.y, 0.05f}, p.color, p.material);
    // Cords are 0.6 apart and stop 0.1 short of the frame, so none is drawn on top of a bar. At a
    // depth of 1.8 they hang at z = -0.6 and -1.2; the one at -1.8 would coincide with the back
    // post.
    for (float z = -mesh; z > -s.z + 0.1f; z -= mesh) k.box(o, {sx * s.x / 2, s.y / 2, z}, {cordT, s.y, cordT}, cord, Material::Cloth, false);
    for (float y = mesh; y < s.y - 0.1f; y += mesh) k.box(o, {sx * s.x / 2, y, -s.z / 2}, {cordT, cordT, s.z}, cord, Material::Cloth, false);
    veil({sx * s.x / 2, s.y / 2, -s.z / 2}, {0.01f, s.y, s.z});
    // Each side wall of the net is a separate collider, as is the back further down. A single box
    // round the goal would close its mouth too.
    k.solidChild(o, sx > 0 ? "PostE" : "PostW", {sx * s.x / 2, s.y / 2, -s.z / 2}, {t + 0.1f, s.y, s.z + 0.1f});
  }
  k.box(o, {0, s.y, 0}, {s.x + t, t, t}, p.color, p.material);
  k.box(o, {0, 0.03f, -s.z}, {s.x, 0.06f, 0.06f}, p.color, p.material);
  // Cords for the back and the roof share their x positions, so they meet along the upper back
  // edge. A goal 6 m wide gets nine of them, from -2.4 to 2.4.
  for (float x = -s.x / 2 + mesh; x < s.x / 2 - 0.1f; x += mesh) {
    k.box(o, {x, s.y / 2, -s.z}, {cordT, s.y, cordT}, cord, Material::Cloth, false);
    k.box(o, {x, s.y, -s.z / 2}, {cordT, cordT, s.z}, cord, Material::Cloth, false);
  }
  for (float y = mesh; y < s.y - 0.1f; y += mesh) k.box(o, {0, y, -s.z}, {s.x, cordT, cordT}, cord, Material::Cloth, false);
  for (float z = -mesh; z > -s.z + 0.1f; z -= mesh) k.box(o, {0, s.y, z}, {s.x, cordT, cordT}, cord, Material::Cloth, false);
  veil({0, s.y / 2, -s.z}, {s.x, s.y, 0.01f});
  k.solidChild(o, "Net", {0, s.y / 2, -s.z}, {s.x, s.y, 0.1f});
}

// Pitch and track markings over the area of the piece: a running track round a marked pitch.
void sportsMarkings(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  const Color white = Color::rgb(245, 245, 240), track = p.color;
  auto plane = [&](Vec3 c, float w, float d, Color col, float y) {
    k.part(o, MeshShape::Plane, {c.x, y, c.z}, {w, 1, d}, col, Material::Concrete, false);
  };
  const float lane = 1.2f;
  const int lanes = 3;
  // The three lanes make a track 3.6 wide on all four sides, and the sizes of the pitch below are
  // derived from it.
  const float tw = lane * float(lanes);
  // The track round the edge, its lane lines, and the pitch inside.
  plane({0, 0, s.z / 2 - tw / 2}, s.x, tw, track, 0.012f);
  plane({0, 0, -s.z / 2 + tw / 2}, s.x, tw, track, 0.012f);
  // The side strips leave out the corners, which the strips at the ends already cover at the same
  // height.
  plane({s.x / 2 - tw / 2, 0, 0}, tw, s.z - 2 * tw, track, 0.012f);
  plane({-s.x / 2 + tw / 2, 0, 0}, tw, s.z - 2 * tw, track, 0.012f);
  // The `<=` is needed: three lanes have four lines, counting both edges. Each line is moved in by
  // one lane and shortened by two, so the four sides join into nested rectangles.
  for (int i = 0; i <= lanes; ++i) {
    const float in = lane * float(i);
    plane({0, 0, s.z / 2 - in}, s.x - 2 * in, 0.06f, white, 0.014f);
    plane({0, 0, -s.z / 2 + in}, s.x - 2 * in, 0.06f, white, 0.014f);
    plane({s.x / 2 - in, 0, 0}, 0.06f, s.z - 2 * in, white, 0.014f);
    plane({-s.x / 2 + in, 0, 0}, 0.06f, s.z - 2 * in, white, 0.014f);
  }
  // The pitch is what the track encloses, less a margin of 1 m on each side: an area of 32 by 40
  // leaves 22.8 by 30.8.
  const float px = s.x - 2 * tw - 2, pz = s.z - 2 * tw - 2;
  for (float sz : {-1.f, 1.f}) {
    plane({0, 0, sz * pz / 2}, px, 0.1f, white, 0.016f);
    // The penalty area and the goal area.
    for (float f : {0.55f, 0.3f}) {
      const float bw = px * f, bd = pz * f * 0.32f;
      // Both areas are drawn by the same lines with a different factor. On the default pitch the
      // larger is 12.54 wide and about 5.42 deep, the smaller 6.84 by about 2.96. The goal line
      // drawn before the loop closes them at the back.
      plane({0, 0, sz * (pz / 2 - bd)}, bw, 0.1f, white, 0.016f);
      plane({-bw / 2, 0, sz * (pz / 2 - bd / 2)}, 0.1f, bd, white, 0.016f);
      plane({bw / 2, 0, sz * (pz / 2 - bd / 2)}, 0.1f, bd, white, 0.016f);
    }
  }
  for (float sx : {-1.f, 1.f}) plane({sx * px / 2, 0, 0}, 0.1f, pz, white, 0.016f);
  plane({0, 0, 0}, px, 0.1f, white, 0.016f);
  k.part(o, MeshShape::Cylinder, {0, 0.0f, 0}, {pz * 0.28f, 0.034f, pz * 0.28f}, white, Material::Concrete, false);
  k.part(o, MeshShape::Cylinder, {0, 0.0f, 0}, {pz * 0.28f - 0.2f, 0.036f, pz * 0.28f - 0.2f}, Color::rgb(70, 150, 62), Material::Grass, false);
  k.part(o, MeshShape::Cylinder, {0, 0.0f, 0}, {0.3f, 0.04f, 0.3f}, white, Material::Concrete, false);
}

void parkingBays(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // As many bays as fit at 2.6 m each, at least one, then widened to fill the length. 26 m gives
  // ten bays of 2.6.
  const int bays = std::max(1, int(s.x / 2.6f));
  const float w = s.x / float(bays);
  const Color paint = p.color;
  // One more line than bays, so both ends are closed: eleven lines for ten bays.
  for (int i = 0; i <= bays; ++i) k.part(o, MeshShape::Plane, {-s.x / 2 + w * float(i), 0.014f, 0}, {0.12f, 1, s.z}, paint, p.material, false);
  k.part(o, MeshShape::Plane, {0, 0.014f, -s.z / 2}, {s.x, 1, 0.12f}, paint, p.material, false);
  // The yellow strip lies 0.6 beyond the open side and thus outside the depth of the piece. For a
  // depth of 5 it is centred at z = 3.1, so leave room for it when placing the bays.
  k.part(o, MeshShape::Plane, {0, 0.0145f, s.z / 2 + 0.6f}, {s.x, 1, 0.5f}, Color::rgb(230, 200, 60), p.material, false);
}

void parkedCar(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // The catalogue lists this piece with Color{}, which here means "no colour chosen": the seed
  // then picks one, so a row of cars is mixed. A colour set in the data is used as it is.
  const Color body = p.color == Color{} ? pick(kCarColours, 7, p.seed) : p.color;
  const float wheel = 0.62f, ride = 0.22f;
  k.chamferedBox(o, {0, ride + 0.35f, 0}, {s.x, 0.62f, s.z}, body, p.material, 0.08f);
  // The cabin is set 0.2 towards the rear of the body, and the windows below repeat that offset,
  // so move them together. The front of the car is +Z.
  k.chamferedBox(o, {0, ride + 0.9f, -0.2f}, {s.x - 0.2f, 0.5f, s.z * 0.5f}, body, p.material, 0.08f);
  for (float sz : {-1.f, 1.f})
    k.box(o, {0, ride + 0.9f, -0.2f + sz * s.z * 0.25f}, {s.x - 0.3f, 0.38f, 0.02f}, Color::rgb(60, 80, 96), Material::Glass, false);
  for (float sx : {-1.f, 1.f}) {
    k.box(o, {sx * (s.x / 2 - 0.09f), ride + 0.9f, -0.2f}, {0.02f, 0.36f, s.z * 0.45f}, Color::rgb(60, 80, 96), Material::Glass, false);
    for (float sz : {-1.f, 1.f}) {
      // The name is put together from side and end, such as WheelRF for +x and +Z. The roll of 90
      // turns the wheel's axis across the car, and a centre at half its diameter stands it on the
      // ground.
      Object& w = turned(k, o, std::string("Wheel") + (sx > 0 ? "R" : "L") + (sz > 0 ? "F" : "B"), {sx * (s.x / 2 - 0.18f), wheel / 2, sz * s.z * 0.32f}, 0, 0, 90);
      k.part(w, MeshShape::Cylinder, {}, {wheel, 0.26f, wheel}, Color::rgb(28, 28, 30), Material::Plain);
      // The same part serves at both ends: pale lamps at +Z, red ones at -Z, moved 5 mm out of the
      // body so that they show.
      k.box(o, {sx * (s.x / 2 - 0.3f), ride + 0.45f, sz * (s.z / 2 + 0.005f)}, {0.34f, 0.14f, 0.02f},
            sz > 0 ? Color::rgb(250, 246, 220) : Color::rgb(200, 40, 40), Material::Glass, false);
    }
  }
  for (float sz : {-1.f, 1.f}) k.box(o, {0, ride + 0.12f, sz * (s.z / 2 + 0.02f)}, {s.x - 0.1f, 0.16f, 0.08f}, Color::rgb(50, 52, 56), Material::Plain);
  k.solid(o, {0, 0.7f, 0}, {s.x, 1.4f, s.z});
}

// Road markings over the area of the piece: edge lines, a dashed middle and a zebra crossing at its centre.
void roadMarkings(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  const Color white = p.color;
  for (float sz : {-1.f, 1.f}) k.part(o, MeshShape::Plane, {0, 0.013f, sz * (s.z / 2 - 0.4f)}, {s.x, 1, 0.12f}, white, p.material, false);
  const float zebra = 4;
  // Dashes 3 m long begin every 6 m, and `x` is the start of a dash, not its middle. Those centred
  // within 4 m of the middle are left out to make way for the crossing. On 150 m of road the dash
  // centred at -0.5 is dropped, and its neighbours at -6.5 and 5.5 stay.
  for (float x = -s.x / 2 + 1; x < s.x / 2 - 1; x += 6)
    if (std::fabs(x + 1.5f) > zebra) k.part(o, MeshShape::Plane, {x + 1.5f, 0.013f, 0}, {3, 1, 0.14f}, white, p.material, false);
  // Nine bars, 0.5 wide and 0.9 apart, from x = -3.7 to 3.5. They run along z, the way people
  // cross, and stop 0.6 short of each side of the road.
  for (float x = -zebra + 0.3f; x < zebra; x += 0.9f)
    k.part(o, MeshShape::Plane, {x, 0.013f, 0}, {0.5f, 1, s.z - 1.2f}, white, p.material, false);
}

// A pavement beside a road: light slabs with joints and a kerb on the road side (-Z).
void pavement(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  k.part(o, MeshShape::Plane, {0, 0.018f, 0}, {s.x, 1, s.z}, p.color, p.material, false);
  // Joints every 3 m, starting one slab in, so the ends have none. They lie 1 mm above the slabs
  // to show without flickering.
  for (float x = -s.x / 2 + 3; x < s.x / 2; x += 3)
    k.part(o, MeshShape::Plane, {x, 0.019f, 0}, {0.04f, 1, s.z}, shade(p.color, -0.12f), p.material, false);
  k.box(o, {0, 0.05f, -s.z / 2 + 0.1f}, {s.x, 0.1f, 0.2f}, shade(p.color, -0.08f), Material::Concrete, false);
}

void busStop(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // The shelter has its back at -Z and opens towards +Z. Two posts stand at the back corners, with
  // glass behind and at both sides.
  for (float sx : {-1.f, 1.f}) k.box(o, {sx * (s.x / 2 - 0.05f), s.y / 2, -s.z / 2 + 0.1f}, {0.08f, s.y, 0.08f}, kTeal, Material::Metal);
  k.box(o, {0, s.y / 2 + 0.1f, -s.z / 2 + 0.1f}, {s.x - 0.1f, s.y - 0.4f, 0.03f}, kGlass, Material::Glass, false);
  for (float sx : {-1.f, 1.f}) k.box(o, {sx * (s.x / 2 - 0.05f), s.y / 2 + 0.1f, 0}, {0.03f, s.y - 0.4f, s.z * 0.7f}, kGlass, Material::Glass, false);
  Object& roof = turned(k, o, "Roof", {0, s.y, 0.05f}, -5, 0, 0);
  k.chamferedBox(roof, {}, {s.x + 0.3f, 0.1f, s.z + 0.3f}, kTeal, Material::Metal, 0.03f);
  k.box(o, {0, 0.45f, -s.z / 2 + 0.35f}, {s.x - 0.6f, 0.05f, 0.36f}, Color::rgb(170, 110, 60), Material::Wood);
  for (float sx : {-1.f, 1.f}) k.box(o, {sx * (s.x / 2 - 0.5f), 0.22f, -s.z / 2 + 0.35f}, {0.05f, 0.44f, 0.3f}, kDarkMetal, Material::Metal);
  // The stop's flag on its own post beside the shelter.
  const float x = s.x / 2 + 0.5f;
  k.part(o, MeshShape::Cylinder, {x, 1.3f, s.z / 2 - 0.2f}, {0.08f, 2.6f, 0.08f}, kDarkMetal, Material::Metal);
  // A stop without text of its own still gets a sign, reading "BUS"; lettering() alone would draw
  // nothing for an empty text.
  lettering(k, o, p.text.empty() ? "BUS" : p.text, {x, 2.45f, s.z / 2 - 0.2f + 0.06f}, 0.22f, kWarmWhite, Color::rgb(30, 120, 60));
  // Only the back wall and the signpost are solid. One box over the whole shelter would keep
  // characters from stepping in under the roof.
  k.solidChild(o, "Back", {0, s.y / 2, -s.z / 2 + 0.1f}, {s.x, s.y, 0.2f});
  k.solidChild(o, "Post", {x, 1.3f, s.z / 2 - 0.2f}, {0.2f, 2.6f, 0.2f});
}

// A railing above a low wall: rails, bars and a brick pier every few metres.
void railing(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  for (float y : {0.08f, s.y - 0.05f}) k.box(o, {0, y, 0}, {s.x, 0.05f, 0.05f}, p.color, p.material);
  for (float x = -s.x / 2 + 0.2f; x < s.x / 2 - 0.1f; x += 1.5f) k.box(o, {x, s.y / 2, 0}, {0.06f, s.y, 0.06f}, p.color, p.material);
  // One section per full 8 m, and a pier at both ends of each: 10 m gives two piers, 24 m gives
  // four. The lower bound of one keeps the division in the loop valid.
  const int piers = std::max(1, int(s.x / 8));
  for (int i = 0; i <= piers; ++i) {
    const float x = -s.x / 2 + s.x * float(i) / float(piers);
    // The pier runs from 0.4 below the ground up to s.y, so its foot stays hidden where the ground
    // is a little lower.
    k.chamferedBox(o, {x, s.y / 2 - 0.2f, 0}, {0.5f, s.y + 0.4f, 0.5f}, kTerracotta, Material::Brick, 0.03f);
    k.box(o, {x, s.y + 0.04f, 0}, {0.6f, 0.08f, 0.6f}, kCream, Material::Concrete);
  }
}

// Both leaves of a gate, swung open outwards (-Z) all the way back, flat against the fence. The
// piece's depth is that of the posts: the leaves hang on the posts' street-side corners, so folded
// back they lie along the posts' faces instead of standing part-open in the way of the road.
void gate(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // Each leaf covers half the opening. The hinge lies 0.08 in front of the posts' street side:
  // with posts 0.1 deep, at z = -0.13. A piece with the wrong depth would sink the folded leaves
  // into the posts.
  const float leaf = s.x / 2, hingeZ = -s.z / 2 - 0.08f;
  for (float sx : {-1.f, 1.f}) {
    // The child's origin is the hinge, so turning it by 180 folds the leaf outwards. In a gate 9.2
    // wide, the east leaf hangs at x = 4.6 and would reach to 0 when closed; turned, it covers 4.6
    // to 9.2.
    Object& l = turned(k, o, sx > 0 ? "LeafE" : "LeafW", {sx * s.x / 2, 0, hingeZ}, 0, 180, 0);
    // The leaf runs from its hinge towards the middle (-x for the east leaf before the turn).
    const float dir = sx > 0 ? -1.f : 1.f;
    for (float y : {0.15f, s.y - 0.06f, s.y * 0.5f}) k.box(l, {dir * leaf / 2, y, 0}, {leaf, 0.06f, 0.06f}, p.color, p.material);
    for (float x = 0.1f; x < leaf; x += 0.2f) k.box(l, {dir * x, s.y / 2 + 0.05f, 0}, {0.03f, s.y - 0.1f, 0.03f}, p.color, p.material);
    // The collider is put on the turned child and so lies where the open leaf is drawn, leaving
    // the gateway itself free.
    k.solid(l, {dir * leaf / 2, s.y / 2, 0}, {leaf, s.y, 0.12f});
  }
}

// An arch over a gate between its posts, carrying the gate's name.
void gateArch(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // The origin is the underside of the beam, so the piece is placed at the height the arch should
  // leave free. It has no collider, as nobody meets it on the ground.
  k.chamferedBox(o, {0, s.y / 2, 0}, s, p.color, p.material, 0.04f);
  k.box(o, {0, s.y + 0.05f, 0}, {s.x + 0.2f, 0.1f, s.z + 0.2f}, kCream, Material::Concrete);
  lettering(k, o, p.text, {0, s.y / 2, -s.z / 2 - 0.04f}, s.y * 0.45f, kWarmWhite, p.color);
}

// The guard's booth by the gate: plaster on a brick plinth under a flat roof that overhangs
// all round, a wide window on the front (+Z), a door and a small window on the -X side, and the
// barrier beside the gate, its arm raised so cars and people pass under it.
void guardBooth(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // The parts are stacked from these heights. At 2.8 the brick plinth ends at 0.35, the walls at
  // 2.5, and the roof slab spans 2.5 to 2.74 with an overhang of 0.35 on all sides.
  const float plinth = 0.35f, eaves = s.y - 0.3f, over = 0.35f;
  const Color frame = kWarmWhite, sill = Color::rgb(226, 214, 192);
  k.box(o, {0, plinth / 2, 0}, {s.x + 0.06f, plinth, s.z + 0.06f}, kTerracotta, Material::Brick);
  k.chamferedBox(o, {0, (plinth + eaves) / 2, 0}, {s.x, eaves - plinth, s.z}, p.color, p.material, 0.03f);
  k.box(o, {0, eaves - 0.08f, 0}, {s.x + 0.04f, 0.14f, s.z + 0.04f}, kTeal, Material::PaintedWall);
  k.chamferedBox(o, {0, eaves + 0.12f, 0}, {s.x + 2 * over, 0.24f, s.z + 2 * over}, kTeal, Material::PaintedWall, 0.04f);
  k.box(o, {0, eaves + 0.01f, 0}, {s.x + 2 * over + 0.02f, 0.05f, s.z + 2 * over + 0.02f}, frame, Material::PaintedWall, false);
  // The front window, looking out at the gate.
  const float fz = s.z / 2, wy = 1.45f, ww = s.x - 1.0f;
  // Window parts step outwards so that each shows in front of the last: the frame ends 0.04 from
  // the wall, the glass at 0.05, the middle bar at 0.06. The side door and its window follow the
  // same pattern towards -x.
  k.box(o, {0, wy, fz + 0.02f}, {ww + 0.12f, 1.0f, 0.04f}, frame, Material::PaintedWall, false);
  k.box(o, {0, wy, fz + 0.035f}, {ww, 0.86f, 0.03f}, kWindowGlass, Material::Glass, false);
  k.box(o, {0, wy, fz + 0.05f}, {0.05f, 0.86f, 0.02f}, frame, Material::PaintedWall, false);
  k.box(o, {0, wy - 0.52f, fz + 0.07f}, {ww + 0.24f, 0.06f, 0.14f}, sill, Material::Concrete);
  // The side: the door towards the front, a small window behind it.
  const float sx = -s.x / 2, dz = s.z / 2 - 0.75f, dw = 0.9f, dh = 2.05f;
  k.box(o, {sx - 0.02f, plinth / 2 + dh / 2, dz}, {0.04f, dh + 0.1f, dw + 0.14f}, frame, Material::PaintedWall, false);
  k.box(o, {sx - 0.045f, plinth / 2 + dh / 2, dz}, {0.04f, dh - 0.04f, dw - 0.04f}, Color::rgb(42, 104, 108), Material::PaintedWall, false);
  k.box(o, {sx - 0.07f, plinth / 2 + dh * 0.7f, dz}, {0.02f, 0.5f, dw * 0.55f}, kWindowGlass, Material::Glass, false);
  k.box(o, {sx - 0.08f, plinth / 2 + 1.0f, dz - dw / 2 + 0.12f}, {0.04f, 0.03f, 0.14f}, kSteel, Material::Metal, false);
  k.box(o, {sx - 0.2f, 0.06f, dz}, {0.4f, 0.12f, dw + 0.3f}, Color::rgb(200, 192, 180), Material::Concrete);
  const float bz = -s.z / 2 + 0.7f;
  k.box(o, {sx - 0.02f, wy, bz}, {0.04f, 0.8f, 0.8f}, frame, Material::PaintedWall, false);
  k.box(o, {sx - 0.035f, wy, bz}, {0.03f, 0.68f, 0.68f}, kWindowGlass, Material::Glass, false);
  k.box(o, {sx - 0.07f, wy - 0.42f, bz}, {0.14f, 0.06f, 0.9f}, sill, Material::Concrete);
  // One box for the booth as a whole; nobody can enter it, and the door is only drawn.
  k.solid(o, {0, s.y / 2, 0}, s);

  // The barrier: a striped post and its arm, raised, pointing along -X across the way in.
  const Vec3 post{-s.x / 2 - 2.0f, 0, s.z / 2 + 1.5f};
  const Color red = Color::rgb(204, 52, 44);
  k.chamferedBox(o, {post.x, 0.55f, post.z}, {0.32f, 1.1f, 0.32f}, red, Material::Metal, 0.03f);
  k.box(o, {post.x, 0.75f, post.z}, {0.34f, 0.12f, 0.34f}, kWarmWhite, Material::Metal);
  // Two nested children, so that the turns happen in a set order. The outer one points local +Z
  // along -X, the inner one then lifts the arm by 78 degrees from level. Lowering the barrier
  // means changing just the inner pitch.
  Object& turn = turned(k, o, "Barrier", {post.x, 1.0f, post.z}, 0, -90, 0);
  Object& arm = turned(k, turn, "Arm", {0, 0.1f, 0}, -78, 0, 0);
  // Six stripes of 0.7 starting 0.2 from the pivot. With the arm raised as above, its far end is
  // about 4.3 m above the pivot and only 0.9 m out.
  const float length = 4.2f, stripe = length / 6;
  for (int i = 0; i < 6; ++i)
    k.box(arm, {0, 0, 0.2f + stripe * (float(i) + 0.5f)}, {0.1f, 0.1f, stripe}, i % 2 ? kWarmWhite : red, Material::PaintedWall);
  k.box(arm, {0, 0, -0.25f}, {0.22f, 0.22f, 0.45f}, kDarkMetal, Material::Metal);
  // The post is solid but the arm is not, since it is raised out of the way.
  k.solidChild(o, "BarrierPost", {post.x, 0.55f, post.z}, {0.4f, 1.1f, 0.4f});
}

// Posts carrying a free-standing sign: two for a wide sign, sunk in a small footing.
void signPosts(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // Posts stand on the edges of the width, so the outer half of each lies beyond s.x. Each has a
  // collider of its own, which leaves the space between them open.
  for (float sx : {-1.f, 1.f}) {
    k.box(o, {sx * s.x / 2, s.y / 2, 0}, {0.1f, s.y, 0.1f}, p.color, p.material);
    k.box(o, {sx * s.x / 2, 0.05f, 0}, {0.22f, 0.1f, 0.22f}, kCream, Material::Concrete);
    k.solidChild(o, sx > 0 ? "PostE" : "PostW", {sx * s.x / 2, s.y / 2, 0}, {0.2f, s.y, 0.2f});
  }
}

// The entrance: round columns on square bases under a flat canopy with a fascia.
void portico(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  // At least two columns, which also keeps columns - 1 from being zero in the spacing below. A
  // width of 6 gives two columns, at x = -2.7 and 2.7; a width of 10 gives four.
  const int columns = std::max(2, int(p.size.x / 2.2f));
  for (int i = 0; i < columns; ++i) {
    const float x = -s.x / 2 + 0.3f + (s.x - 0.6f) * float(i) / float(columns - 1);
    const float z = s.z / 2 - 0.3f;
    k.chamferedBox(o, {x, 0.2f, z}, {0.6f, 0.4f, 0.6f}, kCream, Material::Concrete, 0.04f);
    k.part(o, MeshShape::Cylinder, {x, s.y / 2, z}, {0.42f, s.y - 0.6f, 0.42f}, kWarmWhite, Material::Plaster);
    k.chamferedBox(o, {x, s.y - 0.2f, z}, {0.56f, 0.2f, 0.56f}, kCream, Material::Concrete, 0.03f);
    // A collider per column, 3 m tall, so that people walk between them to the door. The canopy
    // overhead needs none.
    k.solidChild(o, "Column" + std::to_string(i), {x, 1.5f, z}, {0.6f, 3, 0.6f});
  }
  k.chamferedBox(o, {0, s.y + 0.12f, 0}, {s.x + 0.4f, 0.24f, s.z + 0.2f}, p.color, p.material, 0.05f);
  k.box(o, {0, s.y - 0.02f, s.z / 2 + 0.1f}, {s.x + 0.4f, 0.06f, 0.04f}, kCream, Material::Concrete);
  // Steps up to the door.
  k.box(o, {0, 0.04f, 0}, {s.x, 0.08f, s.z}, Color::rgb(200, 192, 180), Material::Concrete);
}

// An upper storey over a block's front: plaster between a floor band and a cornice, a row of
// windows, and a parapet with its coping. Solid on the wall layer so the camera stops short of it.
void facade(Kit& k, Object& o, const PieceDef& p) {
  const Vec3 s = p.size;
  k.box(o, {0, s.y / 2, 0}, {s.x, s.y, s.z}, p.color, p.material);
  k.box(o, {0, 0.1f, 0}, {s.x + 0.1f, 0.2f, s.z + 0.1f}, kTerracotta, Material::Brick);
  k.chamferedBox(o, {0, s.y - 0.35f, 0}, {s.x + 0.16f, 0.16f, s.z + 0.16f}, kTeal, Material::PaintedWall, 0.03f);
  k.chamferedBox(o, {0, s.y + 0.06f, 0}, {s.x + 0.1f, 0.12f, s.z + 0.2f}, kTeal, Material::PaintedWall, 0.03f);
  // A window per full 3 m, at least one, spread evenly: 16 m gives five windows, 3.2 apart, the
  // outer ones at x = ±6.4.
  const int windows = std::max(1, int(s.x / 3));
  for (int i = 0; i < windows; ++i) {
    const float x = -s.x / 2 + s.x * (float(i) + 0.5f) / float(windows), y = s.y * 0.48f;
    // Both faces get windows, and `face` is also the outward direction, so adding face * something
    // moves a part away from the wall on either side. The bars and sills are drawn on the -Z face
    // only.
    for (float face : {-1.f, 1.f}) {
      const float z = face * (s.z / 2 + 0.01f);
      k.box(o, {x, y, z}, {1.5f, 1.5f, 0.04f}, kWarmWhite, Material::PaintedWall, false);
      k.box(o, {x, y, z + face * 0.015f}, {1.3f, 1.3f, 0.03f}, kWindowGlass, Material::Glass, false);
      if (face < 0) k.box(o, {x, y, z + face * 0.03f}, {0.06f, 1.3f, 0.02f}, kWarmWhite, Material::PaintedWall, false);
      if (face < 0) k.box(o, {x, y - 0.8f, z + face * 0.05f}, {1.7f, 0.08f, 0.14f}, kCream, Material::Concrete);
    }
  }
  // Brick corners, slightly deeper than the wall, so they stand out on both faces.
  for (float sx : {-1.f, 1.f}) k.box(o, {sx * (s.x / 2 - 0.2f), s.y / 2, 0}, {0.45f, s.y, s.z + 0.08f}, kTerracotta, Material::Brick);
  k.solid(o, {0, s.y / 2, 0}, s);
}

}  // namespace

// The catalogue that ties a name in the campus data to a builder. A row gives the name, the
// default size as width, height and depth, the default colour and material, and the function that
// builds it. A new model needs its function above and a row here. The list is made on the first
// call and then stays unchanged until the program ends.
const std::vector<PieceKind>& pieceKinds() {
  static const std::vector<PieceKind> kinds = {
      // Classrooms and offices.
      {"desk", {1.2f, 0.75f, 0.6f}, Color::rgb(196, 150, 98), Material::Wood, desk},
      {"desk-chair", {1.2f, 0.75f, 0.6f}, Color::rgb(196, 150, 98), Material::Wood, deskChair},
      {"chair", {0.44f, 0.85f, 0.42f}, Color::rgb(40, 96, 150), Material::Plain, chair},
      {"teacher-desk", {1.6f, 0.76f, 0.8f}, Color::rgb(150, 100, 60), Material::Wood, teacherDesk},
      {"blackboard", {4, 1.3f, 0.08f}, Color::rgb(44, 74, 58), Material::Plain, blackboard},
      {"clock", {0.42f, 0.42f, 0.05f}, kWarmWhite, Material::Plain, wallClock},
      {"poster", {0.6f, 0.85f, 0.02f}, Color::rgb(250, 220, 120), Material::Plain, poster},
      {"world-map", {2, 1.2f, 0.03f}, Color::rgb(80, 150, 200), Material::Plain, worldMap},
      {"lab-bench", {4, 0.9f, 1}, Color::rgb(226, 228, 226), Material::Concrete, labBench},
      {"computer-desk", {5, 0.75f, 0.9f}, Color::rgb(210, 206, 196), Material::Plain, computerDesk},
      {"bookshelf", {6, 2.4f, 1}, Color::rgb(130, 84, 48), Material::Wood, bookshelf},
      {"reading-table", {2, 0.75f, 1.1f}, Color::rgb(176, 124, 76), Material::Wood, readingTable},
      {"globe", {0.45f, 1.0f, 0.45f}, Color::rgb(70, 140, 200), Material::Plain, globe},
      {"counter", {3, 1.05f, 0.8f}, kTerracotta, Material::PaintedWall, counter},
      {"serving-counter", {6, 0.95f, 1}, Color::rgb(200, 204, 208), Material::Metal, servingCounter},
      {"tray-table", {3, 0.75f, 1.2f}, Color::rgb(214, 176, 116), Material::Wood, trayTable},
      {"menu-board", {1.8f, 1.1f, 0.04f}, Color::rgb(40, 46, 44), Material::Plain, menuBoard},
      {"vending-machine", {0.9f, 1.85f, 0.8f}, Color::rgb(196, 56, 50), Material::Metal, vendingMachine},
      {"lockers", {2.4f, 2, 0.5f}, Color::rgb(70, 120, 140), Material::Metal, lockers},
      {"coffee-corner", {1.8f, 0.9f, 0.6f}, Color::rgb(230, 220, 200), Material::Wood, coffeeCorner},
      {"sofa", {2, 0.85f, 0.9f}, Color::rgb(210, 100, 140), Material::Fabric, sofa},
      {"rug", {3, 0.01f, 2}, Color::rgb(200, 120, 90), Material::Fabric, rug},
      {"coffee-table", {1.1f, 0.42f, 0.6f}, Color::rgb(170, 120, 74), Material::Wood, coffeeTable},
      {"plant", {0.6f, 1.3f, 0.6f}, Color::rgb(90, 150, 70), Material::Plain, pottedPlant},
      {"cabinet", {1, 1.4f, 0.5f}, Color::rgb(150, 156, 162), Material::Metal, cabinet},
      {"big-desk", {2.4f, 0.8f, 1.1f}, Color::rgb(110, 66, 40), Material::Wood, bigDesk},
      {"office-chair", {0.6f, 1.2f, 0.6f}, Color::rgb(40, 40, 46), Material::Fabric, officeChair},
      {"flag-stand", {0.4f, 2.2f, 0.4f}, kTeal, Material::Cloth, flagStand},
      {"storage-shelf", {1.8f, 2.1f, 0.5f}, Color::rgb(120, 128, 134), Material::Metal, storageShelf},
      {"boxes", {0.7f, 0.9f, 0.6f}, Color::rgb(196, 158, 104), Material::Fabric, boxes},
      {"light-switch", {0.09f, 0.13f, 0.02f}, kWarmWhite, Material::Plain, lightSwitch},
      {"notice-board", {1.6f, 1, 0.03f}, Color::rgb(190, 150, 100), Material::Fabric, noticeBoard},
      {"trophy-cabinet", {1.4f, 1.8f, 0.45f}, Color::rgb(120, 76, 44), Material::Wood, trophyCabinet},
      {"stage", {22, 0.6f, 4}, Color::rgb(160, 108, 62), Material::Wood, stage},
      {"curtain", {16, 2.9f, 0.3f}, Color::rgb(160, 30, 44), Material::Cloth, curtain},
      {"seat-row", {7, 0.95f, 0.6f}, Color::rgb(170, 40, 52), Material::Fabric, seatRow},
      {"speaker", {0.6f, 1.1f, 0.45f}, Color::rgb(36, 36, 40), Material::Plain, speaker},
      {"piano", {1.5f, 1.3f, 0.6f}, Color::rgb(30, 28, 30), Material::Wood, piano},
      // The yard.
      {"tree", {3.2f, 6, 3.2f}, Color::rgb(110, 78, 50), Material::Wood, tree},
      {"bush", {1.4f, 0.9f, 1.2f}, Color::rgb(80, 140, 64), Material::Grass, bush},
      {"hedge", {4, 1, 0.8f}, Color::rgb(70, 124, 60), Material::Grass, hedge},
      {"lawn", {8, 0.02f, 6}, Color::rgb(104, 172, 80), Material::Grass, lawn},
      {"flower-bed", {3, 0.3f, 1.2f}, Color::rgb(176, 92, 60), Material::Brick, flowerBed},
      {"bench", {1.8f, 0.85f, 0.6f}, Color::rgb(176, 116, 66), Material::Wood, bench},
      {"lamp-post", {0.3f, 4.2f, 0.3f}, Color::rgb(30, 70, 72), Material::Metal, lampPost},
      {"bin", {0.5f, 0.9f, 0.5f}, Color::rgb(48, 110, 70), Material::Metal, bin},
      {"flag-pole", {0.4f, 8, 0.4f}, kWarmWhite, Material::Metal, flagPole},
      {"bike-rack", {3.5f, 0.8f, 0.6f}, Color::rgb(150, 156, 162), Material::Metal, bikeRack},
      {"goal", {6, 2.2f, 1.8f}, Color::rgb(250, 250, 250), Material::Metal, goal},
      {"sports-markings", {32, 0, 40}, Color::rgb(186, 86, 60), Material::Concrete, sportsMarkings},
      {"parking-bays", {26, 0, 5}, Color::rgb(240, 240, 236), Material::Asphalt, parkingBays},
      {"parked-car", {1.9f, 1.5f, 4.2f}, Color{}, Material::Metal, parkedCar},
      {"road-markings", {150, 0, 10}, Color::rgb(240, 240, 236), Material::Asphalt, roadMarkings},
      {"pavement", {150, 0, 3}, Color::rgb(204, 198, 186), Material::Concrete, pavement},
      {"bus-stop", {3.2f, 2.5f, 1.4f}, kTeal, Material::Metal, busStop},
      {"railing", {10, 1.4f, 0.1f}, Color::rgb(40, 60, 62), Material::Metal, railing},
      {"gate", {9.2f, 1.8f, 0.1f}, Color::rgb(40, 60, 62), Material::Metal, gate},
      {"gate-arch", {10, 0.9f, 0.6f}, kTeal, Material::PaintedWall, gateArch},
      {"guard-booth", {3, 2.8f, 3}, Color::rgb(239, 228, 204), Material::Plaster, guardBooth},
      {"sign-posts", {1.6f, 1.9f, 0.1f}, Color::rgb(40, 60, 62), Material::Metal, signPosts},
      {"portico", {6, 3.3f, 2.4f}, kTeal, Material::PaintedWall, portico},
      {"facade", {16, 3.4f, 0.3f}, kCream, Material::Plaster, facade},
  };
  return kinds;
}

// Looks the name up from the top of the list; the match is exact, capitals and hyphens included.
// Returns nullptr for an unknown name, so the caller must test the result. A pointer that was
// found stays valid, since the catalogue is never changed after it is built.
const PieceKind* pieceKindByName(std::string_view name) {
  for (const PieceKind& k : pieceKinds())
    if (k.name == name) return &k;
  return nullptr;
}

}  // namespace game::campus
