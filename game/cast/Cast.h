#pragma once
// Who wears what: the school's people by role, each one a little different. Students
// wear the navy uniform over a white shirt with a tie, teachers earthy colours, the
// principal a dark suit, guards dark green or grey with a cap and a badge, visitors
// their own clothes; the player's character is in uniform with one bright accent
// (tie and backpack) to be found at a glance.
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/core/Visual.h"

namespace game::cast {

/// A deterministic stream of choices from one seed, so the same person looks and the same
/// game plays the same on every run.
class Dice {
 public:
  explicit Dice(uint32_t seed = 1) : state_(seed ? seed : 1u) {}
  uint32_t next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  /// Uniform in [0, 1].
  float unit() { return float(next() % 10000u) / 9999.0f; }
  float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
  template <class T, size_t N>
  const T& pick(const T (&items)[N]) {
    return items[next() % N];
  }

 private:
  uint32_t state_;
};

enum class Role : uint8_t { Student, Teacher, Principal, Guard, Visitor, Player };

/// What the level's data says of a person: kept where the role allows (a student's
/// authored colour becomes the tie, a visitor keeps the shirt, the player's the accent).
struct Authored {
  std::optional<eng::Color> shirt, legs;
  bool feminine = false;
};

/// Dresses `h` as `role`; `seed` picks skin, hair colour and cut, height and small shade shifts.
void dress(eng::Humanoid& h, Role role, unsigned seed, const Authored& authored = {});

/// Makes `to` look like `from` (the stand-in of a character in a cut-scene or at the wheel).
void copyLook(const eng::Humanoid& from, eng::Humanoid& to);

/// A stable seed from a name, so a person looks the same every time the level loads.
unsigned seedOf(std::string_view name);

/// The role named as data writes it ("student", "teacher", ...), nullopt if unknown.
std::optional<Role> roleByName(std::string_view name);

}  // namespace game::cast
