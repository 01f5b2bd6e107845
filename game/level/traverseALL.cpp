#include "game/level/traverseALL.h"

#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Visual.h"
#include "engine/physics/Physics.h"

namespace {
int countActive(const eng::Object& o) {
  if (!o.activeInHierarchy()) return 0;
  int n = 1;
  for (const eng::Object* c : o.children()) n += countActive(*c);
  return n;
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
  for (eng::Collider* c : object().getComponentsInChildren<eng::Collider>()) {
    c->setTrigger(true);
    eng::Object& o = c->object();
    if (auto* joint = o.getComponent<eng::FixedJoint>(); joint && !joint->destroyed()) joint->destroy();
    if (auto* body = o.getComponent<eng::Rigidbody>(); body && !body->destroyed()) body->destroy();
  }
}

void traverseALL::AddMissingColliders() {
  int added = 0;
  for (eng::MeshRenderer* r : object().getComponentsInChildren<eng::MeshRenderer>()) {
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
  const auto renderers = object().getComponentsInChildren<eng::MeshRenderer>();
  engine().log().info(std::to_string(object().childCount()));
  engine().log().info(std::to_string(renderers.size()));
  engine().log().info(std::to_string(countActive(object())));
}
