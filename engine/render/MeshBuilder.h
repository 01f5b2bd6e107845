#pragma once
// Procedural unit meshes as triangle lists. Each is centred on the origin with
// unit extents (box 1 x 1 x 1, sphere diameter 1, cylinder diameter 1 and height 1,
// plane 1 x 1 on XZ facing +Y); the renderer scales them per instance.
//
// Winding: for every triangle (a, b, c), cross(b - a, c - a) points along the outward
// normal. Seen through the renderer's Z-flipped view this is clockwise on screen,
// which is why the renderer sets the front face to clockwise.
#include <vector>

#include "engine/core/Math.h"

namespace eng::render {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

using MeshData = std::vector<MeshVertex>;

MeshData buildBox();
MeshData buildPlane();
/// `segments` around the Y axis, `rings` from pole to pole.
MeshData buildSphere(int segments = 24, int rings = 14);
MeshData buildCylinder(int segments = 24);
/// Capsule of diameter 1 and total height `heightOverDiameter` (>= 1) along Y, so that a
/// scale of (d, d * ratio, d) keeps its caps round. Height 1 gives a sphere.
MeshData buildCapsule(float heightOverDiameter, int segments = 20, int capRings = 6);
/// Square of 1 x 1 on XY facing +Z (sign lettering).
MeshData buildQuad();
/// Flat disc of diameter 1 on XZ facing +Y (blob shadows).
MeshData buildDisc(int segments = 20);

}  // namespace eng::render
