/*
 * Turns a role and a seed into a person's look. dress makes a Dice from the seed, draws skin, hair
 * colour and cut, then lets the role's case add to or replace them, using authored colours where
 * the role takes them. The result depends on the order and number of draws, so a draw added or
 * removed changes what is drawn after it for the same seed. seedOf and roleByName turn names into
 * values dress accepts.
 */
#include "game/cast/Cast.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace game::cast {

namespace {

using eng::Color;
using Hair = eng::Humanoid::Hair;

constexpr Color kSkins[] = {Color::rgb(246, 208, 178), Color::rgb(232, 188, 152), Color::rgb(212, 160, 120),
                            Color::rgb(178, 124, 88),  Color::rgb(138, 92, 62),   Color::rgb(104, 68, 46)};
constexpr Color kHairs[] = {Color::rgb(38, 28, 22),   Color::rgb(64, 42, 26),  Color::rgb(22, 20, 22),
                            Color::rgb(112, 70, 36),  Color::rgb(168, 112, 56), Color::rgb(214, 172, 96)};
constexpr Color kGreys[] = {Color::rgb(150, 146, 140), Color::rgb(196, 192, 186), Color::rgb(96, 90, 86)};
constexpr Color kNavy[] = {Color::rgb(34, 46, 92), Color::rgb(30, 40, 80), Color::rgb(40, 54, 104)};
constexpr Color kTies[] = {Color::rgb(170, 30, 44), Color::rgb(30, 110, 110), Color::rgb(150, 110, 30)};
constexpr Color kEarthTops[] = {Color::rgb(142, 92, 58),  Color::rgb(112, 122, 70), Color::rgb(186, 142, 68),
                                Color::rgb(152, 80, 58),  Color::rgb(120, 100, 82), Color::rgb(96, 110, 96)};
constexpr Color kEarthLegs[] = {Color::rgb(88, 70, 54), Color::rgb(70, 66, 62), Color::rgb(160, 140, 108)};
constexpr Color kGuardTops[] = {Color::rgb(48, 74, 54), Color::rgb(78, 84, 88)};
constexpr Color kVisitorLegs[] = {Color::rgb(60, 82, 124), Color::rgb(70, 60, 56), Color::rgb(40, 40, 48)};
/// The player's accent when the level gives none that stands out.
constexpr Color kPlayerAccent = Color::rgb(255, 112, 24);

// The cap matters for factors above 1, such as the guard's collar at 1.25. A uniform shirt of (34,
// 46, 92) at 0.85 gives legs of about (29, 39, 78).
Color shade(Color c, float f) { return {std::min(1.0f, c.r * f), std::min(1.0f, c.g * f), std::min(1.0f, c.b * f), c.a}; }

// Runs from 0 for greys to 1 for pure colours; black would divide by zero, so it returns 0.
float saturation(Color c) {
  const float hi = std::max({c.r, c.g, c.b}), lo = std::min({c.r, c.g, c.b});
  return hi > 0 ? (hi - lo) / hi : 0;
}

// Listing Long and Short twice makes each come up about half the time. Either branch takes one
// draw, so later choices do not shift with it.
Hair hairFor(Dice& d, bool feminine) {
  static constexpr Hair kFeminine[] = {Hair::Long, Hair::Ponytail, Hair::Bun, Hair::Long};
  static constexpr Hair kMasculine[] = {Hair::Short, Hair::Spiky, Hair::Buzz, Hair::Short};
  return feminine ? d.pick(kFeminine) : d.pick(kMasculine);
}

void uniform(eng::Humanoid& h, Dice& d) {
  h.shirt = d.pick(kNavy);
  h.legs = shade(h.shirt, 0.85f);
  h.collar = Color::rgb(246, 246, 242);
  h.shoes = Color::rgb(30, 26, 26);
  h.wear = eng::Humanoid::kTie;
}

}  // namespace

// Covers the fields dress sets; a new one set there must be copied here too, or the two people
// will differ.
void copyLook(const eng::Humanoid& from, eng::Humanoid& to) {
  to.heightMeters = from.heightMeters;
  to.skin = from.skin, to.shirt = from.shirt, to.legs = from.legs, to.hair = from.hair;
  to.feminine = from.feminine, to.hairStyle = from.hairStyle, to.wear = from.wear;
  to.collar = from.collar, to.shoes = from.shoes, to.accent = from.accent, to.build = from.build;
}

// FNV-1a over the bytes, with unsigned wrap-around as part of the hash. The cast to uint8_t gives
// the same seed whether char is signed or not.
unsigned seedOf(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ uint8_t(c)) * 16777619u;
  return h ? h : 1;
}

std::optional<Role> roleByName(std::string_view name) {
  constexpr std::pair<std::string_view, Role> kNames[] = {{"student", Role::Student}, {"teacher", Role::Teacher},
                                                          {"principal", Role::Principal}, {"guard", Role::Guard},
                                                          {"visitor", Role::Visitor}, {"player", Role::Player}};
  for (const auto& [n, r] : kNames)
    if (n == name) return r;
  return std::nullopt;
}

void dress(eng::Humanoid& h, Role role, unsigned seed, const Authored& a) {
  Dice d(seed);
  // Throws away the first number, which for small seeds still follows the seed closely: seed 1
  // gives 270369 and seed 2 exactly twice that.
  d.next();
  h.feminine = a.feminine;
  h.skin = d.pick(kSkins);
  h.hair = d.pick(kHairs);
  h.hairStyle = hairFor(d, h.feminine);
  h.build = 1;
  h.wear = 0;
  h.shoes = Color::rgb(60, 44, 34);
  h.collar = Color::rgb(240, 236, 226);
  switch (role) {
    case Role::Student:
    case Role::Player:
      uniform(h, d);
      h.heightMeters = d.range(1.5f, 1.66f);
      h.accent = d.pick(kTies);
      // The tie is drawn before this test, so an authored shirt changes only the accent; one with
      // saturation 0.25 or below, such as a grey, is ignored.
      if (role == Role::Student && a.shirt && saturation(*a.shirt) > 0.25f) h.accent = *a.shirt;
      if (role == Role::Player) {
        // One bright colour, on the tie and the backpack: the level's own when it has a bright one.
        // Blues would sink into the navy, so those give way to the house accent.
        const bool stands = a.shirt && saturation(*a.shirt) > 0.4f && !(a.shirt->b > a.shirt->r && a.shirt->b > a.shirt->g);
        // A red (200, 40, 40) has saturation 0.8 and is kept; (40, 60, 200) is as strong, but blue
        // leads both other channels, so kPlayerAccent is used.
        h.accent = stands ? *a.shirt : kPlayerAccent;
        h.wear |= eng::Humanoid::kBackpack;
        h.heightMeters = 1.62f;
      }
      break;
    case Role::Teacher:
      h.shirt = d.pick(kEarthTops);
      h.legs = d.pick(kEarthLegs);
      h.heightMeters = d.range(1.64f, 1.8f);
      if (!h.feminine && d.next() % 2) {
        h.wear = eng::Humanoid::kTie;
        h.accent = shade(h.shirt, 0.55f);
      }
      if (d.next() % 3 == 0) h.hair = d.pick(kGreys);
      break;
    case Role::Principal:
      h.shirt = Color::rgb(58, 58, 66);
      h.legs = Color::rgb(50, 50, 58);
      h.collar = Color::rgb(248, 248, 248);
      h.accent = Color::rgb(130, 24, 36);
      h.wear = eng::Humanoid::kTie;
      h.hair = d.pick(kGreys);
      h.hairStyle = h.feminine ? Hair::Bun : Hair::Buzz;
      h.heightMeters = 1.76f;
      h.build = 1.08f;
      break;
    case Role::Guard:
      h.shirt = d.pick(kGuardTops);
      h.legs = Color::rgb(44, 48, 50);
      h.collar = shade(h.shirt, 1.25f);
      h.accent = Color::rgb(24, 24, 26);
      h.shoes = Color::rgb(22, 20, 20);
      h.wear = eng::Humanoid::kCap | eng::Humanoid::kBadge;
      h.hairStyle = Hair::Short;
      h.heightMeters = d.range(1.8f, 1.9f);
      h.build = 1.14f;
      break;
    case Role::Visitor:
      h.shirt = a.shirt.value_or(Color::rgb(220, 150, 60));
      // value_or has its argument evaluated even when legs are authored, so the draw is always
      // taken and the height below stays the same for a seed.
      h.legs = a.legs.value_or(d.pick(kVisitorLegs));
      h.heightMeters = d.range(1.62f, 1.76f);
      break;
  }
  if (a.legs && role == Role::Visitor) h.legs = *a.legs;
}

}  // namespace game::cast
