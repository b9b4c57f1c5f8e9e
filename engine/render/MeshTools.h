#pragma once
#include <functional>
#include <vector>

#include "engine/core/MeshData.h"
#include "engine/math/Vector.h"

namespace eng::meshes {

// Helpers for the low-poly models our code makes (boats, buoys, shores, clouds).
// Conventions: triangles wind clockwise seen from the front (outside), as the renderer expects;
// shapes are centred on the origin unless told otherwise; colours are RGBA in 0..1.

inline const Vector4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};

MeshPtr Box(const Vector3& size, const Vector4& color = kWhite);
// Upright (along y), centred; `segments` around (at least 3). Caps included.
MeshPtr Cylinder(float radius, float height, int segments = 8, const Vector4& color = kWhite);
// Base at y = -height/2, tip at +height/2.
MeshPtr Cone(float radius, float height, int segments = 8, const Vector4& color = kWhite);
// Icosphere: 0 subdivisions = 20 faces, 1 = 80, 2 = 320.
MeshPtr Sphere(float radius, int subdivisions = 1, const Vector4& color = kWhite);
// A grid on the xz plane facing up (+y), `cellsX` by `cellsZ` cells, uv 0..1 over the whole grid
// (uv.x across, uv.y along z).
MeshPtr PlaneGrid(float width, float depth, int cellsX = 1, int cellsZ = 1, const Vector4& color = kWhite);
// A quad in the xy plane facing -z (towards a camera looking along +z), uv 0..1 (v up).
MeshPtr Quad(float width, float height, const Vector4& color = kWhite);

// Gives every triangle its own three vertices with the face normal: the faceted look.
void FlatShade(MeshData& mesh);
// Smooth normals: each vertex gets the area-weighted average of its faces' normals.
void ComputeNormals(MeshData& mesh);
void SetColor(MeshData& mesh, const Vector4& color);
// Colours every vertex by a function of its position (and normal, zero when there are none).
void ColorBy(MeshData& mesh, const std::function<Vector4(const Vector3& position, const Vector3& normal)>& fn);
// Moves, turns and scales the vertices (normals follow).
void Transform(MeshData& mesh, const Matrix4x4& matrix);
// Appends `src` placed by `matrix` to `dst`; attributes missing on one side get defaults
// (normal up, white, uv 0) so the result stays consistent.
void Append(MeshData& dst, const MeshData& src, const Matrix4x4& matrix = Matrix4x4(1.0f));
struct Part {
    MeshPtr mesh;
    Matrix4x4 matrix{1.0f};
};
MeshPtr Merge(const std::vector<Part>& parts);
// Merge then FlatShade, in one pass without the smooth merge in between.
MeshPtr MergeFlat(const std::vector<Part>& parts);
// Local bounding box (min, max); both zero for an empty mesh.
void LocalBounds(const MeshData& mesh, Vector3& min, Vector3& max);
// Drops out-of-range indices and trailing partial triangles, fills missing or mis-sized
// attribute arrays; returns false when something had to be repaired.
bool Sanitize(MeshData& mesh);

}  // namespace eng::meshes
