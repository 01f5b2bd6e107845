/*
 * Maintains the object tree, its transforms and its active state. Local values are stored, while
 * world poses are worked out on request by climbing the parents, so moving a parent needs no
 * update of its children. Active state works the other way: activeInHierarchy_ is stored per
 * object and pushed down the tree, with the engine told about each component on the way. While the
 * engine is building, these pushes are held back and just the flags and links change.
 */
#include "engine/core/Object.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace eng {

Object::Object(Engine& engine, std::string name) : engine_(&engine), name_(std::move(name)) {}
Object::~Object() = default;

std::string Object::path() const {
  return parent_ ? parent_->path() + "/" + name_ : name_;
}

Object& Object::root() {
  Object* o = this;
  while (o->parent_) o = o->parent_;
  return *o;
}

void Object::markPersistent() {
  Object& r = root();
  // The flag lives on the root alone, which is why persistent() climbs to it; descendants just get
  // scene index -1.
  if (r.persistent_) return;
  r.persistent_ = true;
  // Persistent objects leave their scene for the run-wide one.
  std::vector<Object*> stack{&r};
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    o->sceneIndex_ = -1;
    stack.insert(stack.end(), o->children_.begin(), o->children_.end());
  }
}

bool Object::persistent() const {
  const Object* o = this;
  while (o->parent_) o = o->parent_;
  return o->persistent_;
}

void Object::setActive(bool active) {
  if (activeSelf_ == active) return;
  activeSelf_ = active;
  if (engine_->building_ || destroyRequested_) return;
  bool parentActive = !parent_ || parent_->activeInHierarchy_;
  // Under an inactive parent the new flag is merely recorded; becameActive() reads it when the
  // parent turns active.
  if (!parentActive) return;
  if (active) becameActive();
  else becameInactive();
}

void Object::becameActive() {
  if (activeInHierarchy_ || destroyRequested_ || !activeSelf_) return;
  // Set before the callbacks, so they see the object as active and a nested call returns at the
  // guard above.
  activeInHierarchy_ = true;
  // Callbacks may deactivate this object again; stop as soon as they do.
  for (size_t i = 0; i < components_.size() && activeInHierarchy_; ++i) engine_->componentBecameActive(*components_[i]);
  for (size_t i = 0; i < children_.size() && activeInHierarchy_; ++i) children_[i]->becameActive();
}

void Object::becameInactive() {
  if (!activeInHierarchy_) return;
  activeInHierarchy_ = false;
  // Indexed loops with a fresh size check stay valid if a callback adds components or children and
  // the vector reallocates.
  for (size_t i = 0; i < components_.size(); ++i) engine_->componentBecameInactive(*components_[i]);
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->becameInactive();
}

// An empty path returns this object. Among children of the same name the first one wins, with no
// backtracking: if two are called "A" and just the second has a "B", "A/B" gives nullptr.
Object* Object::findChild(std::string_view path) const {
  const Object* cur = this;
  while (!path.empty()) {
    auto slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Object* next = nullptr;
    for (Object* c : cur->children_)
      if (c->name_ == part) {
        next = c;
        break;
      }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  }
  return const_cast<Object*>(cur);
}

void Object::listMoved() {
  // Makes poseChanged() skip this object while it is listed, so repeated moves add one entry.
  movedListed_ = true;
  engine_->moved_.push_back(this);
}

void Object::setParent(Object* parent, bool keepWorld) {
  if (parent == parent_ || parent == this) return;
  // The world pose must be read before relinking, because it is computed through parent_.
  Vec3 wp = position();
  Quat wr = rotation();
  bool wasActive = activeInHierarchy_;
  auto& roots = engine_->roots_;
  if (parent_) std::erase(parent_->children_, this);
  else std::erase(roots, this);
  parent_ = parent;
  if (parent_) {
    parent_->children_.push_back(this);
    if (!persistent_) sceneIndex_ = parent_->sceneIndex_;
  } else {
    roots.push_back(this);
  }
  // Position and rotation are restored, but localScale_ stays, so the world scale can change with
  // the new parent.
  if (keepWorld) {
    setPosition(wp);
    setRotation(wr);
  }
  // Needed even when the local values stay as they were, since the new parent changes the world
  // pose.
  poseChanged();
  if (engine_->building_) return;
  bool nowActive = activeSelf_ && (!parent_ || parent_->activeInHierarchy_);
  if (nowActive && !wasActive) becameActive();
  else if (!nowActive && wasActive) becameInactive();
}

Vec3 Object::position() const {
  return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void Object::setPosition(Vec3 world) {
  setLocalPosition(parent_ ? parent_->inverseTransformPoint(world) : world);
}

Quat Object::rotation() const {
  return parent_ ? (parent_->rotation() * localRotation_).normalized() : localRotation_;
}

void Object::setRotation(Quat world) {
  setLocalRotation(parent_ ? parent_->rotation().conjugate() * world : world);
}

Vec3 Object::lossyScale() const {
  return parent_ ? scale(parent_->lossyScale(), localScale_) : localScale_;
}

// Scales, rotates, then translates. With a position of (10,0,0), no rotation and scale 2, local
// (1,0,0) lands at (12,0,0).
Vec3 Object::transformPoint(Vec3 local) const {
  return position() + rotation() * scale(lossyScale(), local);
}

// Undoes transformPoint() in reverse order; the conjugate is the inverse of a unit rotation. An
// axis with zero scale can't be inverted and gives 0 instead of infinity.
Vec3 Object::inverseTransformPoint(Vec3 world) const {
  Vec3 s = lossyScale();
  Vec3 d = rotation().conjugate() * (world - position());
  auto safe = [](float v, float by) { return by != 0 ? v / by : 0.0f; };
  return {safe(d.x, s.x), safe(d.y, s.y), safe(d.z, s.z)};
}

void Object::lookAt(Vec3 target, Vec3 upDir) {
  Vec3 d = target - position();
  // A target at the object's own position gives no direction, so the rotation is left alone.
  if (d.lengthSquared() < 1e-12f) return;
  setRotation(Quat::lookRotation(d, upDir));
}

void Object::attachComponent(std::unique_ptr<Component> c, uint8_t callbacks) {
  Component& ref = *c;
  ref.object_ = this;
  ref.callbacks_ = callbacks;
  // The component is owned by the list before the engine hears of it, so callbacks can already
  // find it through getComponent(). The reference stays valid because the move transfers the
  // pointer, not the component.
  components_.push_back(std::move(c));
  engine_->registerCallbacks(ref);
  if (!engine_->building_ && activeInHierarchy_) engine_->componentBecameActive(ref);
}

}  // namespace eng
