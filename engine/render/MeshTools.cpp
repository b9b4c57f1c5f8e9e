/*
 * Builds basic shapes and edits, merges, measures and repairs mesh data. The shape builders
 * collect points and triangles in a Soup, which orients each triangle by an outward direction;
 * most then call finish to get a faceted, coloured mesh. Code that looks up positions through
 * indices first passes the mesh through Sanitize or WholeMesh, so an index beyond the positions is
 * not followed. Edits raise the mesh version, which lets caches keyed by it notice the change.
 */
#include "engine/render/MeshTools.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace eng::meshes {

namespace {

constexpr float kPi = 3.14159265358979f;

// A direction scaled to length one; one too short to have a direction points straight up.
Vector3 UnitOrUp(const Vector3& v) {
    const float len = glm::length(v);
    // A NaN length fails this comparison too and also gives the up vector.
    return len > 1e-12f ? v / len : Vector3(0, 1, 0);
}

// The corner order decides the sign, so winding must be settled before this is called. Corners
// (0,0,0), (0,0,1), (1,0,0) give (0,1,0); swapping the last two gives (0,-1,0).
Vector3 FaceNormal(const Vector3& a, const Vector3& b, const Vector3& c) { return UnitOrUp(glm::cross(b - a, c - a)); }

// The faceted copy of a whole mesh into an empty `out`: every triangle gets its own three
// corners with the face normal; `colorOf(k)` colours the corner made from vertex k.
template <class ColorOf>
void FlatCopy(const MeshData& mesh, MeshData& out, ColorOf colorOf) {
    // One output vertex per index: a quad of 4 points and 6 indices becomes 6 vertices. The caller
    // must have sanitized the mesh, as the loop neither checks indices nor fills a leftover that
    // is not a full triangle.
    const size_t n = mesh.indices.size();
    out.positions.resize(n);
    out.normals.resize(n);
    out.colors.resize(n);
    out.uv.resize(n);
    out.indices.resize(n);
    // Raw pointers are taken after the resizes, which may move the storage. The source and `out`
    // must be different meshes.
    const Vector3* in = mesh.positions.data();
    const uint32_t* tris = mesh.indices.data();
    const Vector2* inUv = mesh.uv.empty() ? nullptr : mesh.uv.data();
    Vector3* pos = out.positions.data();
    Vector3* nor = out.normals.data();
    Vector4* col = out.colors.data();
    Vector2* uv = out.uv.data();
    uint32_t* idx = out.indices.data();
    for (size_t i = 0; i + 2 < n; i += 3) {
        const uint32_t t[3] = {tris[i], tris[i + 1], tris[i + 2]};
        const Vector3 nrm = FaceNormal(in[t[0]], in[t[1]], in[t[2]]);
        for (size_t j = 0; j < 3; ++j) {
            const size_t o = i + j;
            const uint32_t k = t[j];
            idx[o] = static_cast<uint32_t>(o);
            pos[o] = in[k];
            nor[o] = nrm;
            col[o] = colorOf(k);
            uv[o] = inUv ? inUv[k] : Vector2(0.0f);
        }
    }
}

// Builds triangles with a known outward direction; the winding is fixed up so that every
// triangle is clockwise seen from outside.
struct Soup {
    // Points and texture coordinates run in parallel, one of each per vertex; idx holds three
    // entries per triangle.
    std::vector<Vector3> p;
    std::vector<Vector2> uv;
    std::vector<uint32_t> idx;

    uint32_t vertex(const Vector3& pos, const Vector2& t) {
        p.push_back(pos);
        uv.push_back(t);
        return static_cast<uint32_t>(p.size() - 1);
    }
    void tri(uint32_t a, uint32_t b, uint32_t c, const Vector3& outward) {
        Vector3 n = glm::cross(p[b] - p[a], p[c] - p[a]);
        // Just the sign matters, so `outward` need not have length one. With outward (0,1,0),
        // corners (0,0,0), (1,0,0), (0,0,1) give the cross product (0,-1,0), and the last two are
        // swapped. A dot product of zero leaves the order as given.
        if (glm::dot(n, outward) < 0.0f) std::swap(b, c);
        idx.insert(idx.end(), {a, b, c});
    }
    // Four corners in order around the quad.
    void quad(uint32_t a, uint32_t b, uint32_t c, uint32_t d, const Vector3& outward) {
        // The quad is split along the diagonal from a to c, and each half is oriented on its own.
        tri(a, b, c, outward);
        tri(a, c, d, outward);
    }
    // Room for a shape whose size is known up front.
    void reserve(size_t vertices, size_t triangles) {
        p.reserve(vertices);
        uv.reserve(vertices);
        idx.reserve(3 * triangles);
    }
    // Moves the collected arrays into the result, so the Soup is spent afterwards. The flat path
    // gives each triangle its own corners; the other keeps shared vertices and averages their
    // normals.
    MeshPtr finish(const char* name, const Vector4& color, bool flat) {
        auto m = std::make_shared<MeshData>();
        m->name = name;
        if (flat) {
            // FlatShade then SetColor in one pass: the corners are painted as they are made.
            MeshData soup;
            soup.positions = std::move(p);
            soup.uv = std::move(uv);
            soup.indices = std::move(idx);
            // FlatCopy follows indices unchecked, so the repair has to come first.
            Sanitize(soup);
            FlatCopy(soup, *m, [&color](uint32_t) { return color; });
            // Two edits are counted, one for the faceting and one for the colouring, as the
            // separate calls would have done.
            m->version = soup.version + 2;
            return m;
        }
        m->positions = std::move(p);
        m->uv = std::move(uv);
        m->indices = std::move(idx);
        ComputeNormals(*m);
        SetColor(*m, color);
        return m;
    }
};

// Serves as the outward direction for a shape centred on the origin, where the way out from a face
// is the way from the origin to it.
Vector3 centroid(const Soup& s, uint32_t a, uint32_t b, uint32_t c) { return (s.p[a] + s.p[b] + s.p[c]) / 3.0f; }

}  // namespace

MeshPtr Box(const Vector3& size, const Vector4& color) {
    Soup s;
    // Each of the 6 faces has 4 corners of its own and 2 triangles, so each can carry the full
    // texture square.
    s.reserve(24, 12);
    Vector3 h = size * 0.5f;
    const Vector3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vector3& n : normals) {
        // Two axes in the face plane.
        Vector3 u = std::fabs(n.y) > 0.5f ? Vector3(1, 0, 0) : Vector3(0, 1, 0);
        // The cross product supplies the second in-plane axis. For size (2,4,6) and normal
        // (1,0,0), u is (0,1,0) and v is (0,0,1); the face centre is (1,0,0), du is (0,2,0) and dv
        // is (0,0,3), so the first corner is (1,-2,-3).
        Vector3 v = glm::cross(n, u);
        Vector3 c = n * h;
        Vector3 du = u * h, dv = v * h;
        uint32_t a = s.vertex(c - du - dv, {0, 0});
        uint32_t b = s.vertex(c + du - dv, {1, 0});
        uint32_t d = s.vertex(c + du + dv, {1, 1});
        uint32_t e = s.vertex(c - du + dv, {0, 1});
        s.quad(a, b, d, e, n);
    }
    return s.finish("Box", color, true);
}

MeshPtr Cylinder(float radius, float height, int segments, const Vector4& color) {
    // Fewer than three segments would enclose no volume.
    segments = std::max(segments, 3);
    Soup s;
    float y0 = -height * 0.5f, y1 = height * 0.5f;
    // Two cap centres plus four side corners per segment, and four triangles per segment: two on
    // the side and one on each cap. Eight segments need 34 vertices and 32 triangles.
    s.reserve(2 + 4 * static_cast<size_t>(segments), 4 * static_cast<size_t>(segments));
    uint32_t top = s.vertex({0, y1, 0}, {0.5f, 0.5f});
    uint32_t bottom = s.vertex({0, y0, 0}, {0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
        float a0 = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        float a1 = 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        Vector3 r0(std::cos(a0) * radius, 0, std::sin(a0) * radius);
        Vector3 r1(std::cos(a1) * radius, 0, std::sin(a1) * radius);
        float u0 = static_cast<float>(i) / static_cast<float>(segments);
        // The last segment ends at 1 instead of wrapping to 0, so the texture does not run
        // backwards across it: with four segments it covers 0.75 to 1.
        float u1 = static_cast<float>(i + 1) / static_cast<float>(segments);
        uint32_t a = s.vertex(r0 + Vector3(0, y0, 0), {u0, 0});
        uint32_t b = s.vertex(r1 + Vector3(0, y0, 0), {u1, 0});
        uint32_t c = s.vertex(r1 + Vector3(0, y1, 0), {u1, 1});
        uint32_t d = s.vertex(r0 + Vector3(0, y1, 0), {u0, 1});
        // The middle of the segment's edge, seen from the axis, points out of the side wall.
        s.quad(a, b, c, d, (r0 + r1) * 0.5f);
        // Caps can reuse the side's rim vertices because faceting later gives each triangle
        // separate corners and normals.
        s.tri(top, d, c, {0, 1, 0});
        s.tri(bottom, a, b, {0, -1, 0});
    }
    return s.finish("Cylinder", color, true);
}

MeshPtr Cone(float radius, float height, int segments, const Vector4& color) {
    segments = std::max(segments, 3);
    Soup s;
    float y0 = -height * 0.5f;
    // The tip and base centre are shared, and each segment adds two rim vertices, one side
    // triangle and one base triangle.
    s.reserve(2 + 2 * static_cast<size_t>(segments), 2 * static_cast<size_t>(segments));
    uint32_t tip = s.vertex({0, height * 0.5f, 0}, {0.5f, 1});
    uint32_t bottom = s.vertex({0, y0, 0}, {0.5f, 0.5f});
    for (int i = 0; i < segments; ++i) {
        float a0 = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(segments);
        float a1 = 2.0f * kPi * static_cast<float>(i + 1) / static_cast<float>(segments);
        Vector3 r0(std::cos(a0) * radius, y0, std::sin(a0) * radius);
        Vector3 r1(std::cos(a1) * radius, y0, std::sin(a1) * radius);
        uint32_t a = s.vertex(r0, {static_cast<float>(i) / static_cast<float>(segments), 0});
        uint32_t b = s.vertex(r1, {static_cast<float>(i + 1) / static_cast<float>(segments), 0});
        Vector3 side = (r0 + r1) * 0.5f;
        // The side leans upwards by radius / height relative to its horizontal part. Radius 2 and
        // height 4 give a y of 1 against a horizontal length near 2. The lower limit on height
        // avoids a division by zero.
        s.tri(tip, a, b, Vector3(side.x, radius * radius / std::max(height, 1e-4f), side.z));
        s.tri(bottom, a, b, {0, -1, 0});
    }
    return s.finish("Cone", color, true);
}

namespace {

// The unit icosphere of one subdivision level: points, their texture coordinates and faces.
// The same for every sphere of that level, so it is made once; each sphere scales the points.
struct UnitSphere {
    std::vector<Vector3> points;
    std::vector<Vector2> uv;
    std::vector<uint32_t> faces;
};

UnitSphere MakeUnitSphere(int subdivisions) {
    // The golden ratio: the twelve points below are the corners of three rectangles at right
    // angles, which form a regular icosahedron once joined.
    const float t = (1.0f + std::sqrt(5.0f)) * 0.5f;
    std::vector<Vector3> v = {{-1, t, 0},  {1, t, 0},  {-1, -t, 0}, {1, -t, 0}, {0, -1, t},  {0, 1, t},
                              {0, -1, -t}, {0, 1, -t}, {t, 0, -1},  {t, 0, 1},  {-t, 0, -1}, {-t, 0, 1}};
    for (auto& p : v) p = glm::normalize(p);
    // Twenty faces, three indices each. Their winding need not be settled here, since Sphere
    // orients each triangle when it adds it.
    std::vector<uint32_t> f = {0, 11, 5,  0, 5,  1, 0, 1, 7, 0, 7,  10, 0, 10, 11, 1, 5, 9, 5, 11,
                               4, 11, 10, 2, 10, 7, 6, 7, 1, 8, 3,  9,  4, 3,  4,  2, 3, 2, 6, 3,
                               6, 8,  3,  8, 9,  4, 9, 5, 2, 4, 11, 6,  2, 10, 8,  6, 7, 9, 8, 1};
    // Each pass turns one triangle into four, so the face count goes 20, 80, 320, 1280, 5120 for
    // levels 0 to 4.
    for (int s = 0; s < subdivisions; ++s) {
        // Remembers the new point of each edge, so the two triangles that share an edge also share
        // its midpoint instead of duplicating it.
        std::map<std::pair<uint32_t, uint32_t>, uint32_t> mid;
        auto midpoint = [&](uint32_t a, uint32_t b) {
            // Sorting the ends makes (a, b) and (b, a) the same edge.
            auto key = std::minmax(a, b);
            auto it = mid.find(key);
            if (it != mid.end()) return it->second;
            // The middle of a straight edge lies inside the sphere; normalizing pushes it out to
            // the surface.
            v.push_back(glm::normalize(v[a] + v[b]));
            uint32_t i = static_cast<uint32_t>(v.size() - 1);
            mid[key] = i;
            return i;
        };
        std::vector<uint32_t> next;
        for (size_t i = 0; i + 2 < f.size(); i += 3) {
            uint32_t a = f[i], b = f[i + 1], c = f[i + 2];
            uint32_t ab = midpoint(a, b), bc = midpoint(b, c), ca = midpoint(c, a);
            // Three corner triangles and the one in the middle.
            next.insert(next.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
        }
        f.swap(next);
    }
    UnitSphere u;
    // Longitude gives u and latitude gives v: the point (1,0,0) maps to (0.5, 0.5) and the top to
    // v = 1. Clamping y matters because rounding could carry it just past 1, where asin yields
    // NaN.
    for (auto& p : v)
        u.uv.emplace_back(0.5f + std::atan2(p.z, p.x) / (2.0f * kPi),
                          0.5f + std::asin(std::clamp(p.y, -1.0f, 1.0f)) / kPi);
    u.points = std::move(v);
    u.faces = std::move(f);
    return u;
}

}  // namespace

MeshPtr Sphere(float radius, int subdivisions, const Vector4& color) {
    // The limit bounds the triangle count and also keeps the level a valid index into the five
    // cached spheres.
    subdivisions = std::clamp(subdivisions, 0, 4);
    static std::unique_ptr<const UnitSphere> units[5];
    auto& unit = units[subdivisions];
    // Each level is built when first asked for and then kept for later spheres of whatever radius.
    if (!unit) unit = std::make_unique<const UnitSphere>(MakeUnitSphere(subdivisions));
    const UnitSphere& u = *unit;
    Soup soup;
    soup.reserve(u.points.size(), u.faces.size() / 3);
    for (size_t i = 0; i < u.points.size(); ++i) soup.vertex(u.points[i] * radius, u.uv[i]);
    const std::vector<uint32_t>& f = u.faces;
    for (size_t i = 0; i + 2 < f.size(); i += 3)
        soup.tri(f[i], f[i + 1], f[i + 2], centroid(soup, f[i], f[i + 1], f[i + 2]));
    return soup.finish("Sphere", color, true);
}

MeshPtr PlaneGrid(float width, float depth, int cellsX, int cellsZ, const Vector4& color) {
    cellsX = std::max(cellsX, 1);
    cellsZ = std::max(cellsZ, 1);
    Soup s;
    // Neighbouring cells share vertices: 2 by 3 cells need 3 * 4 = 12 vertices and 12 triangles.
    s.reserve(static_cast<size_t>(cellsX + 1) * static_cast<size_t>(cellsZ + 1),
              2 * static_cast<size_t>(cellsX) * static_cast<size_t>(cellsZ));
    for (int z = 0; z <= cellsZ; ++z)
        for (int x = 0; x <= cellsX; ++x) {
            float u = static_cast<float>(x) / static_cast<float>(cellsX);
            float v = static_cast<float>(z) / static_cast<float>(cellsZ);
            s.vertex({(u - 0.5f) * width, 0, (v - 0.5f) * depth}, {u, v});
        }
    // Depends on the loop above adding points row by row with x running fastest. With cellsX = 2,
    // at(1, 2) is 2 * 3 + 1 = 7.
    auto at = [&](int x, int z) { return static_cast<uint32_t>(z * (cellsX + 1) + x); };
    for (int z = 0; z < cellsZ; ++z)
        for (int x = 0; x < cellsX; ++x) s.quad(at(x, z), at(x + 1, z), at(x + 1, z + 1), at(x, z + 1), {0, 1, 0});
    // Every normal of the flat grid is up: set at once rather than summed from the faces and then
    // overwritten (the mesh's edit count is what ComputeNormals and SetColor leave).
    auto m = std::make_shared<MeshData>();
    m->name = "Plane";
    m->positions = std::move(s.p);
    m->uv = std::move(s.uv);
    m->indices = std::move(s.idx);
    Sanitize(*m);
    m->normals.assign(m->positions.size(), Vector3(0, 1, 0));
    // Stands for the edit ComputeNormals would count; SetColor adds its own.
    ++m->version;
    SetColor(*m, color);
    return m;
}

MeshPtr Quad(float width, float height, const Vector4& color) {
    Soup s;
    s.reserve(4, 2);
    float hw = width * 0.5f, hh = height * 0.5f;
    uint32_t a = s.vertex({-hw, -hh, 0}, {0, 0});
    uint32_t b = s.vertex({hw, -hh, 0}, {1, 0});
    uint32_t c = s.vertex({hw, hh, 0}, {1, 1});
    uint32_t d = s.vertex({-hw, hh, 0}, {0, 1});
    // The front faces -z. For a quad of 2 by 2 both cross products are (0,0,4), which oppose that
    // direction, so tri reverses both halves.
    s.quad(a, b, c, d, {0, 0, -1});
    return s.finish("Quad", color, true);
}

void FlatShade(MeshData& mesh) {
    Sanitize(mesh);
    // The result is built apart because FlatCopy still reads the old arrays. The final move
    // replaces the whole mesh, so a field not set on `out` ends up with its default value.
    MeshData out;
    out.name = mesh.name;
    // Missing colours become white, and the empty array is not read.
    if (mesh.colors.empty()) FlatCopy(mesh, out, [](uint32_t) { return kWhite; });
    else FlatCopy(mesh, out, [&mesh](uint32_t k) { return mesh.colors[k]; });
    // Counting on from the old version keeps the number rising, so the replaced contents count as
    // a change.
    out.version = mesh.version + 1;
    mesh = std::move(out);
}

void ComputeNormals(MeshData& mesh) {
    Sanitize(mesh);
    mesh.normals.assign(mesh.positions.size(), Vector3(0.0f));
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
        // Left unnormalized on purpose of weighting: its length is twice the triangle's area, so
        // triangles of area 3 and 1 pull on a shared vertex in the ratio 6 to 2.
        Vector3 n = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
        mesh.normals[a] += n;
        mesh.normals[b] += n;
        mesh.normals[c] += n;
    }
    // A vertex that no triangle uses still has a zero sum here and ends up pointing up.
    for (auto& n : mesh.normals) n = UnitOrUp(n);
    ++mesh.version;
}

void SetColor(MeshData& mesh, const Vector4& color) {
    // Replaces earlier colours and sizes the array to one per position.
    mesh.colors.assign(mesh.positions.size(), color);
    ++mesh.version;
}

void ColorBy(MeshData& mesh, const std::function<Vector4(const Vector3&, const Vector3&)>& fn) {
    mesh.colors.resize(mesh.positions.size());
    // Normals are handed to the callback when there is one per position; otherwise it receives
    // zero vectors.
    bool normals = mesh.normals.size() == mesh.positions.size();
    for (size_t i = 0; i < mesh.positions.size(); ++i)
        mesh.colors[i] = fn(mesh.positions[i], normals ? mesh.normals[i] : Vector3(0.0f));
    ++mesh.version;
}

void Transform(MeshData& mesh, const Matrix4x4& m) {
    // The inverse transpose keeps normals at right angles to stretched surfaces. Scaling x by 2
    // turns the tangent (1,-1,0) into (2,-1,0) and the normal (1,1,0) into (0.5,1,0), whose dot
    // product is still 0. Dropping to 3x3 leaves out the translation, which must not affect
    // directions.
    glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(m)));
    for (auto& p : mesh.positions) p = Vector3(m * Vector4(p, 1.0f));
    for (auto& n : mesh.normals) n = UnitOrUp(nm * n);
    // A mirroring matrix turns every triangle inside out: swap two corners to keep the winding.
    if (glm::determinant(glm::mat3(m)) < 0.0f)
        for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) std::swap(mesh.indices[i + 1], mesh.indices[i + 2]);
    ++mesh.version;
}

namespace {

// Whether Sanitize would change nothing: most meshes are whole, and checking is cheaper than
// copying their indices.
bool IsClean(const MeshData& mesh) {
    const size_t n = mesh.positions.size();
    if (mesh.indices.size() % 3 != 0) return false;
    // An empty attribute array means the mesh lacks that attribute and counts as whole; a partly
    // filled one does not.
    if ((!mesh.normals.empty() && mesh.normals.size() != n) || (!mesh.colors.empty() && mesh.colors.size() != n) ||
        (!mesh.uv.empty() && mesh.uv.size() != n))
        return false;
    return std::all_of(mesh.indices.begin(), mesh.indices.end(), [n](uint32_t i) { return i < n; });
}

// The mesh itself when it is whole, else a repaired copy of it kept in `spare`; `copy` asks for the
// copy anyway (a mesh appended to itself).
const MeshData& WholeMesh(const MeshData& mesh, MeshData& spare, bool copy = false) {
    // The returned reference points at either argument, so `spare` must outlive its use.
    if (!copy && IsClean(mesh)) return mesh;
    spare = mesh;
    Sanitize(spare);
    return spare;
}

// Room for `extra` more elements, growing by at least doubling: appending many parts one by one
// must stay linear.
template <class T>
void Grow(std::vector<T>& v, size_t extra) {
    // Reserving the exact sum each time could reallocate for each part. With size 90, capacity 100
    // and 20 more to come, this reserves 200 instead of 110.
    if (v.capacity() - v.size() < extra) v.reserve(std::max(v.size() + extra, 2 * v.capacity()));
}

}  // namespace

void Append(MeshData& dst, const MeshData& srcIn, const Matrix4x4& matrix) {
    // A whole mesh is read where it lies; a damaged one, or dst itself, is copied first.
    MeshData repaired;
    // Appending a mesh to itself needs the copy, because the loops below would otherwise read
    // arrays that they are growing.
    const MeshData& src = WholeMesh(srcIn, repaired, &srcIn == &dst);
    // Taken before positions grow: it marks where the new vertices begin and later shifts their
    // indices.
    size_t base = dst.positions.size();
    // dst's own attribute arrays are either empty or one per position; repair a stray size
    // without rescanning its indices (appending many parts must stay linear).
    if (!dst.normals.empty() && dst.normals.size() != base) dst.normals.resize(base, Vector3(0, 1, 0));
    if (!dst.colors.empty() && dst.colors.size() != base) dst.colors.resize(base, kWhite);
    if (!dst.uv.empty() && dst.uv.size() != base) dst.uv.resize(base, Vector2(0.0f));
    // An empty destination receives normals, colours and texture coordinates even if the source
    // has none, so they are filled with defaults.
    bool fresh = base == 0;
    bool wantNormals = fresh || !dst.normals.empty() || !src.normals.empty();
    bool wantColors = fresh || !dst.colors.empty() || !src.colors.empty();
    bool wantUV = fresh || !dst.uv.empty() || !src.uv.empty();
    // These three fill in the vertices already present before new ones are added. If 4 uncoloured
    // vertices meet 3 coloured ones, the first 4 become white and the colours stay aligned with
    // their positions.
    if (wantNormals) dst.normals.resize(base, Vector3(0, 1, 0));
    if (wantColors) dst.colors.resize(base, kWhite);
    if (wantUV) dst.uv.resize(base, Vector2(0.0f));
    const size_t count = src.positions.size();
    // Placed as Transform places a mesh, written straight into dst.
    Grow(dst.positions, count);
    for (const Vector3& p : src.positions) dst.positions.push_back(Vector3(matrix * Vector4(p, 1.0f)));
    size_t total = dst.positions.size();
    if (wantNormals) {
        if (src.normals.empty()) dst.normals.resize(total, Vector3(0, 1, 0));
        else {
            const glm::mat3 nm = glm::transpose(glm::inverse(glm::mat3(matrix)));
            // The normals take the same inverse transpose as in Transform.
            Grow(dst.normals, count);
            for (const Vector3& n : src.normals) dst.normals.push_back(UnitOrUp(nm * n));
        }
    }
    if (wantColors) {
        if (src.colors.empty()) dst.colors.resize(total, kWhite);
        else dst.colors.insert(dst.colors.end(), src.colors.begin(), src.colors.end());
    }
    if (wantUV) {
        if (src.uv.empty()) dst.uv.resize(total, Vector2(0.0f));
        else dst.uv.insert(dst.uv.end(), src.uv.begin(), src.uv.end());
    }
    // A mirroring matrix turns every triangle inside out: two corners swap to keep the winding.
    const bool mirrored = glm::determinant(glm::mat3(matrix)) < 0.0f;
    const auto offset = static_cast<uint32_t>(base);
    Grow(dst.indices, src.indices.size());
    for (size_t i = 0; i + 2 < src.indices.size(); i += 3) {
        uint32_t a = src.indices[i], b = src.indices[i + 1], c = src.indices[i + 2];
        if (mirrored) std::swap(b, c);
        // The source counts its vertices from zero, so with 4 already present triangle (0, 1, 2)
        // becomes (4, 5, 6).
        dst.indices.insert(dst.indices.end(), {offset + a, offset + b, offset + c});
    }
    ++dst.version;
}

MeshPtr Merge(const std::vector<Part>& parts) {
    auto m = std::make_shared<MeshData>();
    m->name = "Merged";
    // Counting first allows one allocation per array. A repair can drop indices but adds no
    // vertices, so the totals are sufficient.
    size_t vertices = 0, indices = 0;
    for (const Part& p : parts)
        if (p.mesh) {
            vertices += p.mesh->positions.size();
            indices += p.mesh->indices.size();
        }
    m->positions.reserve(vertices);
    m->normals.reserve(vertices);
    m->colors.reserve(vertices);
    m->uv.reserve(vertices);
    m->indices.reserve(indices);
    // Parts without a mesh are skipped, and an empty list gives an empty mesh.
    for (const Part& p : parts)
        if (p.mesh) Append(*m, *p.mesh, p.matrix);
    return m;
}

// Gives the faceted result in one pass, without first building a merged mesh with shared vertices.
MeshPtr MergeFlat(const std::vector<Part>& parts) {
    auto m = std::make_shared<MeshData>();
    m->name = "Merged";
    // Each index becomes one vertex, so the same count serves all five arrays.
    size_t corners = 0;
    for (const Part& p : parts)
        if (p.mesh) corners += p.mesh->indices.size();
    m->positions.reserve(corners);
    m->normals.reserve(corners);
    m->colors.reserve(corners);
    m->uv.reserve(corners);
    m->indices.reserve(corners);
    // Declared outside the loop so that its storage is reused from part to part.
    std::vector<Vector3> placed;
    uint64_t appended = 0;
    for (const Part& part : parts) {
        if (!part.mesh) continue;
        ++appended;
        MeshData repaired;
        const MeshData& src = WholeMesh(*part.mesh, repaired);
        // The corners placed as Append places them, then faceted as FlatShade facets the merge.
        placed.clear();
        for (const Vector3& p : src.positions) placed.push_back(Vector3(part.matrix * Vector4(p, 1.0f)));
        const bool mirrored = glm::determinant(glm::mat3(part.matrix)) < 0.0f;
        for (size_t i = 0; i + 2 < src.indices.size(); i += 3) {
            uint32_t t[3] = {src.indices[i], src.indices[i + 1], src.indices[i + 2]};
            // The swap must precede the face normal, which would otherwise point inwards on a
            // mirrored part.
            if (mirrored) std::swap(t[1], t[2]);
            const Vector3 nrm = FaceNormal(placed[t[0]], placed[t[1]], placed[t[2]]);
            for (uint32_t k : t) {
                // Read before the position is added, so the index names the vertex about to be
                // appended.
                m->indices.push_back(static_cast<uint32_t>(m->positions.size()));
                m->positions.push_back(placed[k]);
                m->normals.push_back(nrm);
                m->colors.push_back(src.colors.empty() ? kWhite : src.colors[k]);
                m->uv.push_back(src.uv.empty() ? Vector2(0.0f) : src.uv[k]);
            }
        }
    }
    // One edit for each part with a mesh and one for the faceting: three parts, one of them null,
    // give 3.
    m->version = appended + 1;
    return m;
}

void LocalBounds(const MeshData& mesh, Vector3& min, Vector3& max) {
    if (mesh.positions.empty()) {
        min = max = Vector3(0.0f);
        return;
    }
    // Starting from a real point rather than zero keeps the origin out of the box: x values from 5
    // to 7 give 5 to 7, not 0 to 7.
    min = max = mesh.positions[0];
    for (const auto& p : mesh.positions) {
        min = glm::min(min, p);
        max = glm::max(max, p);
    }
}

// Returns true when the mesh was already whole, and false after a repair. Positions are left
// alone; indices and attributes are made to fit them.
bool Sanitize(MeshData& mesh) {
    if (IsClean(mesh)) return true;
    bool ok = true;
    size_t n = mesh.positions.size();
    if (mesh.indices.size() % 3 != 0) {
        // Cuts an unfinished triangle off the end: 7 indices become 6.
        mesh.indices.resize(mesh.indices.size() - mesh.indices.size() % 3);
        ok = false;
    }
    std::vector<uint32_t> kept;
    bool dropped = false;
    for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
        // One bad corner removes the whole triangle, since the indices must stay in groups of
        // three.
        if (mesh.indices[i] >= n || mesh.indices[i + 1] >= n || mesh.indices[i + 2] >= n) {
            dropped = true;
            continue;
        }
        kept.insert(kept.end(), {mesh.indices[i], mesh.indices[i + 1], mesh.indices[i + 2]});
    }
    if (dropped) {
        mesh.indices.swap(kept);
        ok = false;
    }
    if (!mesh.normals.empty() && mesh.normals.size() != n) {
        // Resizing cuts surplus entries or pads missing ones with the default, and the entries
        // that fit keep their values.
        mesh.normals.resize(n, Vector3(0, 1, 0));
        ok = false;
    }
    if (!mesh.colors.empty() && mesh.colors.size() != n) {
        mesh.colors.resize(n, kWhite);
        ok = false;
    }
    if (!mesh.uv.empty() && mesh.uv.size() != n) {
        mesh.uv.resize(n, Vector2(0.0f));
        ok = false;
    }
    // The version rises once however many repairs were made, and a whole mesh keeps its number, so
    // checking it does not cause another upload.
    if (!ok) ++mesh.version;
    return ok;
}

}  // namespace eng::meshes
