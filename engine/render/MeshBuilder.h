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

/// One face of a grid mesh: (nu + 1) x (nv + 1) vertices in rows from `firstVertex`, its
/// columns cut along the mesh's axis `uAxis` (0 X, 1 Y, 2 Z) and its rows along `vAxis`.
struct GridFace {
  uint32_t firstVertex = 0;
  int nu = 1, nv = 1;
  int uAxis = 0, vAxis = 2;
  bool flip = false;  // quads wind (a, d, c, b) instead of (a, b, c, d)
  /// Which way the face looks along the third axis: +1 or -1.
  int side = 1;
};

/// A mesh with shared vertices: the GPU shades each corner once instead of once per
/// triangle, which matters most on software rasterisers.
struct IndexedMesh {
  std::vector<MeshVertex> vertices;
  std::vector<uint32_t> indices;
  /// The faces of a grid mesh (buildGridBox, buildGridPlane), covering all its vertices.
  std::vector<GridFace> grid;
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
/// The triangles of a grid mesh with cells merged where `value` (one per vertex) runs flat
/// or evenly across them: each face is tiled with rectangles of at most `maxSpan` cells a
/// side whose values all lie within `tolerance` / 2 of one plane, so every interpolated value
/// stays within `tolerance` of the full grid's. Where a neighbour's corner falls on a
/// rectangle's side, that rectangle takes it as a vertex too, within a face and across a
/// box's edges, so no edge ends in the middle of another (no cracks). Indices name the
/// mesh's vertices.
std::vector<uint32_t> coarsenGrid(const std::vector<GridFace>& faces, const uint8_t* value, int tolerance,
                                  int maxSpan);
/// `segments` around the Y axis (a multiple of 4 reaches the full width), `rings` from pole
/// to pole (even, for the same reason).
MeshData buildSphere(int segments = 16, int rings = 10);
MeshData buildCylinder(int segments = 16);
/// Capsule of diameter 1 and total height `heightOverDiameter` (>= 1) along Y, so that a
/// scale of (d, d * ratio, d) keeps its caps round. Height 1 gives a sphere.
MeshData buildCapsule(float heightOverDiameter, int segments = 12, int capRings = 3);

}  // namespace eng::render
