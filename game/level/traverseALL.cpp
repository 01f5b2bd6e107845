#include "game/level/traverseALL.h"

#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/physics/Physics.h"

namespace {
// Walks the object and its active descendants by their own flags: in the created step of a
// scene load the children's hierarchy state may not be settled yet, but their flags are.
template <class Fn>
void forActiveBelow(eng::Object& o, Fn&& fn) {
  if (!o.activeSelf()) return;
  fn(o);
  for (eng::Object* c : std::vector<eng::Object*>(o.children())) forActiveBelow(*c, fn);
}

template <class T>
std::vector<T*> activeComponentsBelow(eng::Object& root) {
  std::vector<T*> out;
  forActiveBelow(root, [&](eng::Object& o) {
    for (auto& c : o.components())
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  });
  return out;
}
}  // namespace

void traverseALL::awake() {
  if (whatDoYouWantToDo == types_::def) MakeTriggers();
}

void traverseALL::start() {
  if (whatDoYouWantToDo == types_::setColliders) AddMissingColliders();
  if (whatDoYouWantToDo == types_::testTraverser) ReportCounts();
}

void traverseALL::MakeTriggers() {
  for (eng::Collider* c : activeComponentsBelow<eng::Collider>(object())) {
    c->setTrigger(true);
    eng::Object& o = c->object();
    if (auto* joint = o.getComponent<eng::FixedJoint>(); joint && !joint->destroyed()) joint->destroy();
    if (auto* body = o.getComponent<eng::Rigidbody>(); body && !body->destroyed()) body->destroy();
  }
}

void traverseALL::AddMissingColliders() {
  int added = 0;
  for (eng::MeshRenderer* r : activeComponentsBelow<eng::MeshRenderer>(object())) {
    eng::Object& o = r->object();
    if (o.getComponent<eng::Collider>()) continue;
    ++added;
    auto& mesh = o.addComponent<eng::MeshCollider>();
    if (mesh.valid()) continue;
    // Objects whose mesh cannot collide are gathered under "ziddi" so they are easy to find.
    if (eng::Object* ziddi = object().findChild("ziddi"))
      o.setParent(ziddi, true);
    else
      engine().log().warning("traverseALL on " + object().path() + ": no child \"ziddi\" for " + o.path());
  }
  engine().log().info(std::to_string(added));
}

void traverseALL::ReportCounts() {
  int activeObjects = 0;
  forActiveBelow(object(), [&](eng::Object&) { ++activeObjects; });
  engine().log().info(std::to_string(object().childCount()));
  engine().log().info(std::to_string(activeComponentsBelow<eng::MeshRenderer>(object()).size()));
  engine().log().info(std::to_string(activeObjects));
}
