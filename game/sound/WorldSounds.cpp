#include "game/sound/WorldSounds.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/anim/CharacterPoser.h"
#include "engine/core/Engine.h"
#include "engine/core/Object.h"
#include "engine/core/Visual.h"
#include "game/core/GTConstants.h"
#include "game/core/GameSounds.h"
#include "game/level/CarDriveControl.h"
#include "game/level/ChasePlayer.h"

namespace {

GTWorldSounds* g_current = nullptr;

bool effectsMuted(eng::Engine& e) { return e.prefs().getInt(GTConstants::kKEYISSOUNDMUTE, 0) != 0; }

/// A spatial source on a child of `owner`, so it follows it about.
eng::AudioSource& worldSource(eng::Object& owner, const char* name, float minDistance, float maxDistance) {
  eng::Object& o = owner.engine().createObject(name, &owner);
  eng::AudioSource& s = o.addComponent<eng::AudioSource>();
  s.spatial = true;
  s.minDistance = minDistance;
  s.maxDistance = maxDistance;
  return s;
}

sfx::Ground groundOf(const eng::MeshRenderer& m) {
  switch (m.material) {
    case eng::Material::Grass: return sfx::Ground::Grass;
    case eng::Material::FloorTiles: return sfx::Ground::Tiles;
    case eng::Material::Wood: return sfx::Ground::Wood;
    case eng::Material::Plain: break;
    default: return sfx::Ground::Hard;
  }
  // A surface that names no material is told by its colour: green is lawn, warm brown is
  // wood, and a room's floor of any other colour is tiled.
  const eng::Color c = m.color;
  if (c.g > c.r * 1.15f && c.g > c.b * 1.15f) return sfx::Ground::Grass;
  if (c.r > c.g && c.g > c.b && c.r - c.b > 0.25f && c.g < c.r * 0.85f) return sfx::Ground::Wood;
  if (m.object().name().ends_with("_Floor")) return sfx::Ground::Tiles;
  return sfx::Ground::Hard;
}

}  // namespace

sfx::Ground groundAt(const std::vector<FloorPatch>& floors, float x, float z, float footY) {
  const FloorPatch* best = nullptr;
  for (const FloorPatch& f : floors) {
    if (x < f.minX || x > f.maxX || z < f.minZ || z > f.maxZ || f.top > footY + 0.35f) continue;
    if (!best || f.top > best->top) best = &f;
  }
  return best ? best->ground : sfx::Ground::Grass;
}

// ---------------------------------------------------------------- the scene's sounds

GTWorldSounds* GTWorldSounds::current() { return g_current; }

void GTWorldSounds::onEnable() { g_current = this; }
void GTWorldSounds::onDisable() {
  if (g_current == this) g_current = nullptr;
}

const std::vector<FloorPatch>& GTWorldSounds::floors() {
  if (floorsRead_) return floors_;
  floorsRead_ = true;
  // Floors, paths and paint: flat static meshes near the ground, read once (they never move).
  for (eng::MeshRenderer* m : engine().findObjectsOfType<eng::MeshRenderer>(true)) {
    if (!m->isStatic) continue;
    const bool flat = m->shape == eng::MeshShape::Plane || (m->shape == eng::MeshShape::Box && m->size.y <= 0.3f);
    if (!flat) continue;
    const eng::Object& o = m->object();
    float minX = 1e9f, maxX = -1e9f, minZ = 1e9f, maxZ = -1e9f, top = -1e9f;
    for (float sx : {-0.5f, 0.5f})
      for (float sz : {-0.5f, 0.5f}) {
        eng::Vec3 local{m->offset.x + sx * m->size.x, m->offset.y + (m->shape == eng::MeshShape::Box ? m->size.y / 2 : 0),
                        m->offset.z + sz * m->size.z};
        eng::Vec3 w = o.transformPoint(local);
        minX = std::min(minX, w.x), maxX = std::max(maxX, w.x);
        minZ = std::min(minZ, w.z), maxZ = std::max(maxZ, w.z);
        top = std::max(top, w.y);
      }
    if (top > 1.0f) continue;  // a table top is not a floor
    floors_.push_back({minX, maxX, minZ, maxZ, top, groundOf(*m)});
  }
  return floors_;
}

void GTWorldSounds::update() {
  const double now = engine().time().realtimeSinceStartup;
  if (now >= nextScan_) {
    nextScan_ = now + scanSeconds;
    if (soundIsHeard()) scan();
  }
  // Who is heard changes as the listener moves; a quarter of a second is half a step.
  if (now >= nextChoice_) {
    nextChoice_ = now + 0.25;
    chooseHeardWalkers();
  }
}

void GTWorldSounds::scan() {
  for (eng::Humanoid* h : engine().findObjectsOfType<eng::Humanoid>())
    if (!h->object().getComponent<GTFootsteps>() && !h->object().compareTag(GTConstants::kTagGhost)) walkers_.push_back(&h->object().addComponent<GTFootsteps>());
  for (CarDriveControl* c : engine().findObjectsOfType<CarDriveControl>())
    if (!c->object().getComponent<GTCarEngineSound>()) c->object().addComponent<GTCarEngineSound>();
  for (ChasePlayer* g : engine().findObjectsOfType<ChasePlayer>())
    if (!g->object().getComponent<GTGuardWhistle>()) g->object().addComponent<GTGuardWhistle>();
}

void GTWorldSounds::chooseHeardWalkers() {
  // Anyone given steps by hand (a test, a cut-scene) takes part as well.
  for (GTFootsteps* f : engine().findObjectsOfType<GTFootsteps>())
    if (std::none_of(walkers_.begin(), walkers_.end(), [f](const auto& r) { return r.get() == f; })) walkers_.push_back(f);
  std::erase_if(walkers_, [](const eng::Ref<GTFootsteps>& r) { return !r.get(); });
  // The listener is the camera that shows: the main one, or while driving the car's own.
  const eng::Camera* ear = eng::Camera::main();
  for (const eng::Camera* c : engine().enabledOf<eng::Camera>())
    if (!ear || (!ear->object().compareTag("MainCamera") && c->depth > ear->depth)) ear = c;
  if (!ear) return;
  const eng::Vec3 at = ear->object().position();
  struct Near {
    GTFootsteps* f;
    float d2;
  };
  std::vector<Near> near;
  for (const auto& r : walkers_) {
    GTFootsteps* f = r.get();
    f->heard = false;
    if (!f->object().activeInHierarchy()) continue;
    eng::Vec3 d = f->object().position() - at;
    d.y = 0;
    const float d2 = eng::dot(d, d);
    if (d2 > footstepRange * footstepRange) continue;
    // The player's own steps go first: they are the ones that answer the keys.
    near.push_back({f, f->object().compareTag(GTConstants::kTagPlayer) ? -1.0f : d2});
  }
  const size_t voices = size_t(std::max(0, footstepVoices));
  if (near.size() > voices)
    std::partial_sort(near.begin(), near.begin() + long(voices), near.end(),
                      [](const Near& a, const Near& b) { return a.d2 < b.d2; });
  for (size_t i = 0; i < near.size() && i < voices; ++i) near[i].f->heard = true;
}

// ---------------------------------------------------------------- footsteps

namespace {
// A step's length over the person's height: a walk's (0.42: 0.7 m for 1.7 m) and a run's, the
// two blended by how much of a run the body plays at that speed, as its stride does.
constexpr float kWalkStepPerHeight = 0.42f, kRunStepPerHeight = 0.6f;
// Below this ground speed, m/s, a person stands (as its body does).
constexpr float kStandBelow = eng::anim::CharacterPoser::kStandBelow;
}  // namespace

float GTFootsteps::stepsPerSecond(float speed, float heightMeters) {
  if (speed < kStandBelow || heightMeters <= 0) return 0;
  const float share = eng::anim::CharacterPoser::runShare(speed);
  return speed / (heightMeters * (kWalkStepPerHeight + (kRunStepPerHeight - kWalkStepPerHeight) * share));
}

void GTFootsteps::awake() {
  source_ = &worldSource(object(), "Footsteps", 4, 30);
  if (const eng::Humanoid* h = object().getComponent<eng::Humanoid>()) height_ = h->heightMeters;
}

void GTFootsteps::update() {
  const float dt = engine().time().deltaTime;
  const eng::Vec3 at = object().position();
  if (!hasLast_ || dt <= 0) {
    last_ = at;
    hasLast_ = true;
    return;
  }
  eng::Vec3 d = at - last_;
  last_ = at;
  const float moved = std::sqrt(d.x * d.x + d.z * d.z);
  // A jump across the map (a respawn, a cut) is no stride; nor is being carried by a car.
  const eng::Animator* anim = object().getComponent<eng::Animator>();
  const bool seated = anim && anim->currentStateName() == "Sit";
  const float speed = moved / dt > 15 || seated ? 0.0f : moved / dt;
  speed_ += (speed - speed_) * std::min(1.0f, dt * 10);
  const float rate = stepsPerSecond(speed_, height_);
  if (rate <= 0) {
    // Standing: the next setting off puts a foot down soon, as the body's first stride does.
    stride_ = 0.75f;
    return;
  }
  stride_ += rate * dt;
  if (stride_ < 1) return;
  stride_ -= std::floor(stride_);
  ++steps_;
  eng::AudioSource* s = source_.get();
  GTWorldSounds* world = GTWorldSounds::current();
  if (!heard || !s || !world || effectsMuted(engine())) return;
  const auto& takes = gameSounds().footsteps[size_t(groundAt(world->floors(), at.x, at.z, at.y))];
  if (takes.empty()) return;
  take_ = (take_ + 1) % int(takes.size());
  s->playOneShot(takes[size_t(take_)], std::clamp(volume * (0.55f + speed_ * 0.12f), 0.0f, 1.0f));
}

// ---------------------------------------------------------------- the car

void GTCarEngineSound::awake() {
  car_ = object().getComponent<CarDriveControl>();
  for (const eng::AudioClipPtr& loop : gameSounds().carEngine) {
    eng::AudioSource& s = worldSource(object(), "Engine", 5, 60);
    s.clip = loop;
    s.loop = true;
    s.volume = 0;
    loops_.push_back(&s);
  }
  door_ = &worldSource(object(), "Door", 4, 30);
}

void GTCarEngineSound::update() {
  CarDriveControl* car = car_.get();
  if (!car) return;
  const float dt = engine().time().unscaledDeltaTime;
  const bool riding = car->riding();
  // A level that starts at the wheel opens no door.
  if (!seen_) wasRiding_ = riding, seen_ = true;
  if (riding != wasRiding_ && !effectsMuted(engine()))
    if (eng::AudioSource* d = door_.get()) d->playOneShot(gameSounds().carDoor, 0.9f);
  wasRiding_ = riding;

  // The engine runs while someone drives or the car still rolls; it dies away over half a second.
  const bool paused = engine().time().timeScale() <= 0;
  const bool running = !paused && !effectsMuted(engine()) && (riding || std::abs(car->speed()) > 0.3f);
  level_ = std::clamp(level_ + (running ? dt * 4 : -dt * 2), 0.0f, 1.0f);
  const float pace = std::clamp(std::abs(car->speed()) / std::max(1.0f, car->topSpeed), 0.0f, 1.0f);
  const float position = pace * float(loops_.size() - 1);
  for (size_t i = 0; i < loops_.size(); ++i) {
    eng::AudioSource* s = loops_[i].get();
    if (!s) continue;
    // Equal-power crossfade between the two loops nearest the engine's speed.
    float w = std::max(0.0f, 1 - std::abs(position - float(i)));
    float v = level_ * std::sin(w * 1.5707963f) * (0.35f + 0.35f * pace);
    s->volume = v;
    if (v > 0.001f && !s->isPlaying()) s->play();
    if (v <= 0.001f && s->isPlaying()) s->stop();
  }
}

// ---------------------------------------------------------------- the guard

void GTGuardWhistle::awake() {
  source_ = &worldSource(object(), "Whistle", 6, 60);
  // Found once: the distance is checked every frame.
  player_ = engine().findObjectByPath("Player");
}

void GTGuardWhistle::update() {
  if (blown_) return;
  const eng::Object* player = player_.get();
  if (!player || !player->activeInHierarchy()) return;
  eng::Vec3 d = player->position() - object().position();
  if (d.length() > range) return;
  blown_ = true;
  if (eng::AudioSource* s = source_.get(); s && !effectsMuted(engine())) s->playOneShot(gameSounds().whistle, 0.85f);
}
