#include "engine/core/Visual.h"

#include <iterator>

#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace eng {

namespace {
constexpr std::string_view kMaterialNames[] = {
    "plain", "plaster", "painted-wall", "brick", "floor-tiles", "wood", "grass", "asphalt",
    "concrete", "metal", "glass", "fabric", "skin", "hair", "cloth",
};
static_assert(std::size(kMaterialNames) == static_cast<size_t>(Material::Cloth) + 1);
}  // namespace

std::optional<Material> materialByName(std::string_view name) {
  for (size_t i = 0; i < std::size(kMaterialNames); ++i)
    if (kMaterialNames[i] == name) return static_cast<Material>(i);
  return std::nullopt;
}

std::string_view materialName(Material material) {
  return kMaterialNames[static_cast<size_t>(material)];
}

Camera* Camera::main() {
  Engine* e = Engine::active();
  if (!e) return nullptr;
  // Several components ask every frame, and the search looks at every component of a furnished
  // scene: the last answer stands while it still qualifies and no other camera has come or gone.
  static Ref<Camera> last;
  static const Engine* lastEngine = nullptr;
  static size_t lastObjectCount = 0;
  auto qualifies = [](const Camera* c) {
    return c->enabled() && c->object().activeInHierarchy() && c->object().compareTag("MainCamera");
  };
  if (Camera* c = last.get(); c && lastEngine == e && lastObjectCount == e->objectCount() && qualifies(c)) return c;
  Camera* found = nullptr;
  for (Camera* c : e->findObjectsOfType<Camera>())
    if (c->enabled() && c->object().compareTag("MainCamera")) {
      found = c;
      break;
    }
  last = found;
  lastEngine = e;
  lastObjectCount = e->objectCount();
  return found;
}

}  // namespace eng
