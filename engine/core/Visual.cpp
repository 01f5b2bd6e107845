/*
 * Maps materials to their content names and back through one table indexed by the enum value, and
 * finds the main camera by its tag among the enabled ones.
 */
#include "engine/core/Visual.h"

#include <iterator>

#include "engine/core/Engine.h"

namespace eng {

namespace {
constexpr std::string_view kMaterialNames[] = {
    "plain", "plaster", "painted-wall", "brick", "floor-tiles", "wood", "grass", "asphalt",
    "concrete", "metal", "glass", "fabric", "skin", "hair", "cloth",
};
// Cloth is 14, so 15 names are required. This checks the count, not the order, which must follow
// the enum.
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
  for (Camera* c : e->enabledOf<Camera>())
    if (c->object().compareTag("MainCamera")) return c;
  return nullptr;
}

}  // namespace eng
