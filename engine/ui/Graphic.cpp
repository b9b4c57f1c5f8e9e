/*
 * Appends quads and triangles to a mesh as indexed vertices, and derives shadows and outlines from
 * a finished mesh. An effect notes the vertex and index counts, appends shifted, recoloured copies
 * of that range, then reorders the index list so the original draws over them. It copies whatever
 * the mesh holds at that moment, so a second effect also copies what the first one added.
 */
#include "engine/ui/Graphic.h"

namespace eng {

void UIMesh::AddQuad(const Vector2 pos[4], const Vector2 uv[4], const Color& color) {
    auto base = static_cast<uint32_t>(vertices.size());
    Vector4 c = color;
    for (int i = 0; i < 4; ++i) vertices.push_back({pos[i], uv[i], c});
    // Both triangles share the diagonal from corner 0 to corner 2. Adding base skips the vertices
    // already there: a quad added after 4 vertices uses indices 4 to 7.
    for (uint32_t i : {0u, 1u, 2u, 2u, 3u, 0u}) indices.push_back(base + i);
}

void UIMesh::AddQuad(Vector2 min, Vector2 max, Vector2 uvMin, Vector2 uvMax, const Color& color) {
    // uvs are y down (texture rows top to bottom) while positions are y up.
    const Vector2 pos[4] = {{min.x, min.y}, {min.x, max.y}, {max.x, max.y}, {max.x, min.y}};
    const Vector2 uv[4] = {{uvMin.x, uvMax.y}, {uvMin.x, uvMin.y}, {uvMax.x, uvMin.y}, {uvMax.x, uvMax.y}};
    AddQuad(pos, uv, color);
}

void UIMesh::AddTriangle(const UIVertex& a, const UIVertex& b, const UIVertex& c) {
    auto base = static_cast<uint32_t>(vertices.size());
    vertices.push_back(a);
    vertices.push_back(b);
    vertices.push_back(c);
    for (uint32_t i : {0u, 1u, 2u}) indices.push_back(base + i);
}

bool Graphic::HitLocal(const Vector2& local) const {
    RectTransform* rt = rectTransform();
    return rt && rt->rect().Contains(local);
}

void Shadow::AppendCopy(UIMesh& mesh, size_t vertexCount, size_t indexCount, Vector2 offset) const {
    auto base = static_cast<uint32_t>(mesh.vertices.size());
    Vector4 c = effectColor;
    for (size_t i = 0; i < vertexCount; ++i) {
        // Taken by value, because push_back may reallocate the vector and leave a reference
        // dangling.
        UIVertex v = mesh.vertices[i];
        v.position += offset;
        // A fade in the graphic carries over: effect alpha 0.5 on a vertex with alpha 0.4 gives
        // 0.2.
        float a = useGraphicAlpha ? c.w * v.color.w : c.w;
        v.color = Vector4(c.x, c.y, c.z, a);
        mesh.vertices.push_back(v);
    }
    for (size_t i = 0; i < indexCount; ++i) mesh.indices.push_back(mesh.indices[i] + base);
}

namespace {
// Copies are appended, then the original triangles are moved behind them so they draw on top.
void MoveOriginalLast(UIMesh& mesh, size_t originalIndexCount) {
    std::vector<uint32_t> idx(mesh.indices.begin() + static_cast<std::ptrdiff_t>(originalIndexCount),
                              mesh.indices.end());
    // Only indices change places; the vertices stay put, so the index values remain valid.
    idx.insert(idx.end(), mesh.indices.begin(), mesh.indices.begin() + static_cast<std::ptrdiff_t>(originalIndexCount));
    mesh.indices.swap(idx);
}
}  // namespace

void Shadow::ModifyMesh(UIMesh& mesh) const {
    size_t nv = mesh.vertices.size(), ni = mesh.indices.size();
    if (!nv) return;
    AppendCopy(mesh, nv, ni, effectDistance);
    MoveOriginalLast(mesh, ni);
}

void Outline::ModifyMesh(UIMesh& mesh) const {
    size_t nv = mesh.vertices.size(), ni = mesh.indices.size();
    if (!nv) return;
    Vector2 d = effectDistance;
    // Each call copies the same first nv vertices, so no copy is made from an earlier copy.
    AppendCopy(mesh, nv, ni, {d.x, d.y});
    AppendCopy(mesh, nv, ni, {d.x, -d.y});
    AppendCopy(mesh, nv, ni, {-d.x, d.y});
    AppendCopy(mesh, nv, ni, {-d.x, -d.y});
    if (thick) {
        AppendCopy(mesh, nv, ni, {d.x, 0});
        AppendCopy(mesh, nv, ni, {-d.x, 0});
        AppendCopy(mesh, nv, ni, {0, d.y});
        AppendCopy(mesh, nv, ni, {0, -d.y});
    }
    MoveOriginalLast(mesh, ni);
}

}  // namespace eng
