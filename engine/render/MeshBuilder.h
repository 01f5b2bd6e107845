#pragma once
// Procedural unit meshes as triangle lists. Each is centred on the origin with
// unit extents (box 1 x 1 x 1, sphere diameter 1, cylinder diameter 1 and height 1,
// plane 1 x 1 on XZ facing +Y); the renderer scales them per instance.
//
// Winding: for every triangle (a, b, c), cross(b - a, c - a) points along the outward
// normal. Seen through the renderer's Z-flipped view this is clockwise on screen,
// which is why the renderer sets the front face to clockwise.
#include <cstdint>
#include <vector>

#include "engine/core/Math.h"

namespace eng::render {

struct MeshVertex {
  Vec3 position;
  Vec3 normal;
};

using MeshData = std::vector<MeshVertex>;

/// A mesh with shared vertices: the GPU shades each corner once instead of once per
/// triangle, which matters most on software rasterisers.
struct IndexedMesh {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
};

/// Merges identical corners (same position and normal) of a triangle list.
IndexedMesh indexMesh(const MeshData& triangles);

MeshData buildBox();
MeshData buildPlane();
/// The unit box with each face cut into a grid (`nx` cells along X, and so on), so that
/// values baked per vertex, such as ambient occlusion, can vary across a wall.
IndexedMesh buildGridBox(int nx, int ny, int nz);
/// The unit plane cut into `nx` x `nz` cells.
IndexedMesh buildGridPlane(int nx, int nz);
/// `segments` around the Y axis (a multiple of 4 reaches the full width), `rings` from pole
/// to pole (even, for the same reason).
MeshData buildSphere(int segments = 16, int rings = 10);
MeshData buildCylinder(int segments = 16);
/// Capsule of diameter 1 and total height `heightOverDiameter` (>= 1) along Y, so that a
/// scale of (d, d * ratio, d) keeps its caps round. Height 1 gives a sphere.
MeshData buildCapsule(float heightOverDiameter, int segments = 12, int capRings = 3);

}  // namespace eng::render
