#pragma once
// The kinds of furniture and yard piece: what each looks like by default and how it is built.
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Visual.h"

namespace eng {
class Object;
}

namespace game::campus {

class Kit;
struct PieceDef;

struct PieceKind {
  std::string_view name;
  eng::Vec3 size;
  eng::Color color;
  eng::Material material;
  /// Adds the parts and colliders of `p` to `o`, which stands at the piece's place and turn.
  void (*build)(Kit& kit, eng::Object& o, const PieceDef& p);
};

/// Every kind, in a stable order.
const std::vector<PieceKind>& pieceKinds();
/// The kind named `name`, or nullptr.
const PieceKind* pieceKindByName(std::string_view name);

}  // namespace game::campus
