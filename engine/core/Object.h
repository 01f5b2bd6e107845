#pragma once
// Scene objects: a name, a tag, an active flag, a place in the hierarchy, a
// transform and the components that give it behaviour.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Ref.h"

namespace eng {

class Engine;

class Object {
 public:
  Object(Engine& engine, std::string name);
  ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // ---- identity
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t) { tag_ = std::move(t); }
  /// Exact, case-sensitive tag test.
  bool compareTag(std::string_view t) const { return tag_ == t; }
  /// Physics layer, 0..31.
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }
  /// Slash-separated names from the root down to this object.
  std::string path() const;

  // ---- activation
  bool activeSelf() const { return activeSelf_; }
  /// True when this object and all its ancestors are active.
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Activates or deactivates; lifecycle calls happen synchronously (deferred while a scene builds).
  void setActive(bool active);
  bool destroyRequested() const { return destroyRequested_; }
  /// Keeps the object's root alive across scene loads.
  void markPersistent();
  bool persistent() const;

  // ---- hierarchy
  Object* parent() const { return parent_; }
  Object& root();
  const std::vector<Object*>& children() const { return children_; }
  size_t childCount() const { return children_.size(); }
  /// Child at `index`, or nullptr when out of range.
  Object* childAt(size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
  /// Descendant by slash-separated relative path of names ("Panel/Next"), or nullptr.
  Object* findChild(std::string_view path) const;
  /// Reparents; with `keepWorld` the world pose is kept, otherwise the local pose.
  void setParent(Object* parent, bool keepWorld = false);

  // ---- transform (local values relative to the parent)
  Vec3 localPosition() const { return localPosition_; }
  void setLocalPosition(Vec3 p) { localPosition_ = p; poseChanged(); }
  Quat localRotation() const { return localRotation_; }
  void setLocalRotation(Quat q) { localRotation_ = q.normalized(); poseChanged(); }
  Vec3 localScale() const { return localScale_; }
  void setLocalScale(Vec3 s) { localScale_ = s; poseChanged(); }
  Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }
  Vec3 position() const;
  void setPosition(Vec3 world);
  Quat rotation() const;
  void setRotation(Quat world);
  Vec3 eulerAngles() const { return rotation().eulerAngles(); }
  void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
  Vec3 lossyScale() const;
  Vec3 forward() const { return rotation() * Vec3::forward(); }
  Vec3 right() const { return rotation() * Vec3::right(); }
  Vec3 up() const { return rotation() * Vec3::up(); }
  Vec3 transformPoint(Vec3 local) const;
  Vec3 inverseTransformPoint(Vec3 world) const;
  Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
  /// Turns the object so its forward axis points at `target`.
  void lookAt(Vec3 target, Vec3 up = Vec3::up());
  /// Grows whenever this object's own local transform changes.
  uint64_t transformRevision() const { return revision_; }

  // ---- components
  /// Adds a component; on an active object outside a scene build it is created and enabled at once.
  template <class T, class... Args>
  T& addComponent(Args&&... args);
  template <class T>
  T* getComponent() const;
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  Engine& engine() const { return *engine_; }
  const Lifetime& lifetime() const { return lifetime_; }
  /// Index of the scene it belongs to in the build list (-1 once persistent).
  int sceneIndex() const { return sceneIndex_; }

 private:
  friend class Engine;
  friend class Component;
  void becameActive();
  void becameInactive();
  void attachComponent(std::unique_ptr<Component> c, uint8_t callbacks);

  Engine* engine_;
  Lifetime lifetime_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroyRequested_ = false;
  bool persistent_ = false;
  int sceneIndex_ = -1;
  Object* parent_ = nullptr;
  std::vector<Object*> children_;
  Vec3 localPosition_;
  Quat localRotation_;
  Vec3 localScale_ = Vec3::one();
  void poseChanged() {
    ++revision_;
    if (!movedListed_) listMoved();
  }
  void listMoved();
  uint64_t revision_ = 0;
  uint64_t serial_ = 0;  // creation order: the order lookups by type walk objects in
  bool movedListed_ = false;  // on the engine's list of objects moved since it was last taken
  std::vector<std::unique_ptr<Component>> components_;
};

// ---- template definitions

namespace detail {
template <class T>
uint8_t callbackMask() {
  uint8_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::update), decltype(&Component::update)>) m |= Component::kHasUpdate;
  if constexpr (!std::is_same_v<decltype(&T::fixedUpdate), decltype(&Component::fixedUpdate)>)
    m |= Component::kHasFixedUpdate;
  if constexpr (!std::is_same_v<decltype(&T::lateUpdate), decltype(&Component::lateUpdate)>)
    m |= Component::kHasLateUpdate;
  return m;
}
}  // namespace detail

template <class T, class... Args>
T& Object::addComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "addComponent<T>: T must derive from eng::Component");
  auto c = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *c;
  attachComponent(std::move(c), detail::callbackMask<T>());
  return ref;
}

template <class T>
T* Object::getComponent() const {
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
T* Object::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = getComponent<T>()) return t;
  for (Object* ch : children_)
    if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) return out;
  for (auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  for (Object* ch : children_) {
    auto sub = ch->getComponentsInChildren<T>(includeInactive);
    out.insert(out.end(), sub.begin(), sub.end());
  }
  return out;
}

}  // namespace eng
