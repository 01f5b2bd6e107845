#pragma once
// The game's effects, synthesised: short, soft and rounded (no hard edges, nothing
// louder than the music's peaks). Each maker is deterministic, so a clip sounds
// the same at every start.
#include <vector>

#include "engine/audio/Audio.h"

namespace sfx {

/// What a foot lands on, as far as the ear can tell.
enum class Ground { Grass, Tiles, Wood, Hard };

/// "BTNClickSFX": a rounded pop, 0.07 s.
eng::AudioClipPtr buttonClick();
/// "TypingSFX": a light key tick, 0.025 s (shorter than one typed character).
eng::AudioClipPtr typingTick();
/// A few takes of a footstep on `ground` ("Step.<ground>.<n>"), played in turn so walking never
/// sounds like a loop.
std::vector<eng::AudioClipPtr> footsteps(Ground ground);
/// The small car's engine as seamless one-second loops at rising engine speeds, idle first
/// ("CarEngine.<n>"): crossfaded by road speed, they rise in pitch as the car goes faster.
std::vector<eng::AudioClipPtr> carEngineLoops();
/// "CarDoorSFX": a car door opening and shutting, 0.55 s.
eng::AudioClipPtr carDoor();
/// "WhistleSFX": a guard's pea whistle, two short blasts, 0.7 s.
eng::AudioClipPtr whistle();

}  // namespace sfx
