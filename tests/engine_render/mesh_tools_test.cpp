/*
 * Checks the mesh builders and the tools that join, place, facet and repair meshes. Primitives are
 * tested by geometry: winding, normals, bounds and triangle counts. The joining tools are tested
 * against each other, Append against Transform and MergeFlat against Merge followed by FlatShade,
 * and must agree exactly rather than nearly. Hand-made meshes with bad indices or short attribute
 * arrays show what Sanitize drops and fills in, and that Append and MergeFlat cope with the same
 * damage.
 */
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/MeshTools.h"

using namespace eng;

namespace {

// Every triangle of a closed shape around the origin must wind clockwise seen from outside,
// which makes its cross product point away from the centre; flat normals must match it.
void expectOutwardFlat(const MeshData& m, const char* what) {
    // These size checks guard the indexing below. A failed ASSERT returns from this helper only,
    // so the calling test goes on to its next shape.
    ASSERT_EQ(m.indices.size() % 3, 0u) << what;
    ASSERT_EQ(m.normals.size(), m.positions.size()) << what;
    ASSERT_EQ(m.colors.size(), m.positions.size()) << what;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
        Vector3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        // Left unnormalized, as only its sign matters for the outward test. A triangle without
        // area gives a zero vector and fails that test.
        Vector3 n = glm::cross(b - a, c - a);
        Vector3 centre = (a + b + c) / 3.0f;
        EXPECT_GT(glm::dot(n, centre), 0.0f) << what << " triangle " << i / 3;
        // 0.999 is the cosine of about 2.6 degrees, the most a stored normal may lean from its
        // face. Only the first corner of each triangle is compared.
        EXPECT_GT(glm::dot(glm::normalize(n), m.normals[m.indices[i]]), 0.999f) << what << " triangle " << i / 3;
    }
}

TEST(MeshTools, PrimitivesAreClosedOutwardAndSized) {
    struct Case {
        const char* name;
        MeshPtr mesh;
        Vector3 min, max;
        size_t triangles;
    };
    // Sizes are full extents centred on the origin, so a box of 2 x 4 x 6 ends at 1, 2 and 3. The
    // counts follow from the facets: a cylinder with 4 sides has 4 * 2 side triangles and 4 in
    // each cap, 16 in all; a cone with 6 sides has 6 on the slope and 6 in the base. Its
    // six-cornered base touches x = -1 and 1 but reaches only sin 60° = 0.866 along z.
    const Case cases[] = {
        {"box", meshes::Box(Vector3(2, 4, 6)), {-1, -2, -3}, {1, 2, 3}, 12},
        {"cylinder", meshes::Cylinder(1.0f, 2.0f, 4), {-1, -1, -1}, {1, 1, 1}, 16},
        {"cone", meshes::Cone(1.0f, 3.0f, 6), {-1, -1.5f, -0.866f}, {1, 1.5f, 0.866f}, 12},
        {"sphere", meshes::Sphere(2.0f, 1), {-2, -2, -2}, {2, 2, 2}, 80},
    };
    for (const Case& c : cases) {
        expectOutwardFlat(*c.mesh, c.name);
        EXPECT_EQ(c.mesh->triangleCount(), c.triangles) << c.name;
        Vector3 lo, hi;
        meshes::LocalBounds(*c.mesh, lo, hi);
        // The tolerance applies to the distance between the two corners, so errors on all three
        // axes share the 0.15.
        EXPECT_NEAR(glm::length(lo - c.min), 0.0f, 0.15f) << c.name;
        EXPECT_NEAR(glm::length(hi - c.max), 0.0f, 0.15f) << c.name;
    }
}

// Faceted primitives are painted as their corners are made: every corner takes the colour asked
// for and keeps its uv.
TEST(MeshTools, FacetedPrimitivesTakeTheirColourOnEveryCorner) {
    const Vector4 red(0.9f, 0.1f, 0.2f, 0.5f);
    for (const MeshPtr& m :
         {meshes::Box(Vector3(1, 2, 3), red), meshes::Cone(1.0f, 2.0f, 5, red), meshes::Quad(2.0f, 1.0f, red)}) {
        ASSERT_EQ(m->colors.size(), m->positions.size()) << m->name;
        ASSERT_EQ(m->uv.size(), m->positions.size()) << m->name;
        for (const Vector4& c : m->colors) EXPECT_EQ(c, red) << m->name;
        EXPECT_GT(m->version, 0u) << m->name;
    }
    MeshPtr quad = meshes::Quad(2.0f, 1.0f, red);
    // Two triangles that share no corners, hence 6 positions rather than 4.
    ASSERT_EQ(quad->positions.size(), 6u);
    EXPECT_EQ(quad->positions[0], Vector3(-1, -0.5f, 0));
    EXPECT_EQ(quad->uv[0], Vector2(0, 0));
    // The comparisons turn into 0 or 1, so each uv is worked out from the side its corner lies on:
    // (-1, 0.5) must carry (0, 1).
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(quad->uv[i], Vector2(quad->positions[i].x > 0, quad->positions[i].y > 0)) << i;
}

TEST(MeshTools, PlaneGridFacesUpWithUvAcrossAndAlong) {
    // 4 by 3 cells need 5 * 4 = 20 vertices, shared between neighbouring cells, and 4 * 3 * 2 = 24
    // triangles.
    MeshPtr g = meshes::PlaneGrid(10.0f, 20.0f, 4, 3, Vector4(0, 0, 1, 1));
    EXPECT_EQ(g->positions.size(), 20u);
    EXPECT_EQ(g->triangleCount(), 24u);
    for (size_t i = 0; i < g->indices.size(); i += 3) {
        Vector3 a = g->positions[g->indices[i]], b = g->positions[g->indices[i + 1]],
                c = g->positions[g->indices[i + 2]];
        EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f);
    }
    EXPECT_EQ(g->uv.front(), Vector2(0, 0));
    EXPECT_EQ(g->uv.back(), Vector2(1, 1));
    // The last vertex is the far corner, at half of each size: 10 / 2 across in x and 20 / 2 along
    // in z.
    EXPECT_EQ(g->positions.back(), Vector3(5, 0, 10));
    EXPECT_EQ(g->colors[3], Vector4(0, 0, 1, 1));
    ASSERT_EQ(g->normals.size(), g->positions.size());
    for (const Vector3& n : g->normals) EXPECT_EQ(n, Vector3(0, 1, 0));
    EXPECT_EQ(g->colors.size(), g->positions.size());
    EXPECT_GT(g->version, 0u);
}

TEST(MeshTools, MergeTransformsAndMirrorKeepsWinding) {
    MeshPtr box = meshes::Box(Vector3(1.0f));
    MeshPtr merged = meshes::Merge({{box, glm::translate(Matrix4x4(1.0f), Vector3(5, 0, 0))},
                                    {box, glm::scale(Matrix4x4(1.0f), Vector3(-2, 1, 1))}});
    EXPECT_EQ(merged->positions.size(), 2 * box->positions.size());
    EXPECT_EQ(merged->triangleCount(), 24u);
    Vector3 lo, hi;
    meshes::LocalBounds(*merged, lo, hi);
    // The moved box spans 4.5 to 5.5 in x and the mirrored one, twice as wide, -1 to 1; the bounds
    // take the lowest and highest of both.
    EXPECT_EQ(lo, Vector3(-1, -0.5f, -0.5f));
    EXPECT_EQ(hi, Vector3(5.5f, 0.5f, 0.5f));
    // The mirrored copy (second half) still winds outward about its own centre.
    for (size_t i = 36; i < merged->indices.size(); i += 3) {
        // One box has 12 triangles, 36 indices, so the mirrored part begins at index 36. Scaling
        // by -2 in x turns triangles inside out unless two of their corners are swapped. This copy
        // is centred on the origin, so a triangle's centre serves as its outward direction.
        Vector3 a = merged->positions[merged->indices[i]], b = merged->positions[merged->indices[i + 1]],
                c = merged->positions[merged->indices[i + 2]];
        EXPECT_GT(glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f), 0.0f);
    }
    // A part without colours next to one with colours comes out white.
    MeshData plain;
    plain.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    plain.indices = {0, 1, 2};
    meshes::Append(*merged, plain);
    EXPECT_EQ(merged->colors.size(), merged->positions.size());
    EXPECT_EQ(merged->colors.back(), Vector4(1.0f));
}

// Appending places a part exactly as Transform does, whatever the matrix (mirroring included),
// reads a damaged part through a repaired copy and leaves it as it was, and may append a mesh to itself.
TEST(MeshTools, AppendPlacesAPartAsTransformDoes) {
    // The last matrix has a negative determinant (-1.5 * 0.5 * 2), so it takes the path that must
    // reverse the winding; its uneven scale also bends normals away from a plain rotation.
    const Matrix4x4 matrices[] = {
        Matrix4x4(1.0f),
        glm::rotate(glm::translate(Matrix4x4(1.0f), Vector3(3, -1, 2)), 0.7f, Vector3(0.2f, 1, 0.3f)),
        glm::scale(glm::rotate(Matrix4x4(1.0f), 1.3f, Vector3(1, 0, 0)), Vector3(-1.5f, 0.5f, 2)),
    };
    MeshPtr part = meshes::Cylinder(0.8f, 1.7f, 7, Vector4(0.2f, 0.4f, 0.6f, 1));
    for (const Matrix4x4& m : matrices) {
        MeshData expected = *part;
        meshes::Transform(expected, m);
        MeshData dst;
        // Something is put in first so that base is not zero; with an empty destination a
        // forgotten index offset would go unnoticed.
        meshes::Append(dst, *meshes::Box(Vector3(1.0f)));
        const auto base = static_cast<uint32_t>(dst.positions.size());
        const size_t firstIndex = dst.indices.size();
        meshes::Append(dst, *part, m);
        ASSERT_EQ(dst.positions.size(), base + expected.positions.size());
        ASSERT_EQ(dst.indices.size(), firstIndex + expected.indices.size());
        for (size_t i = 0; i < expected.positions.size(); ++i) {
            // Compared exactly, so Append has to do the same arithmetic as Transform and in the
            // same order.
            EXPECT_EQ(dst.positions[base + i], expected.positions[i]) << i;
            EXPECT_EQ(dst.normals[base + i], expected.normals[i]) << i;
            EXPECT_EQ(dst.colors[base + i], expected.colors[i]) << i;
        }
        for (size_t i = 0; i < expected.indices.size(); ++i)
            EXPECT_EQ(dst.indices[firstIndex + i], base + expected.indices[i]) << i;
    }

    MeshData broken;
    broken.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The first triple is good, the second names vertex 9 of 3, and the last index belongs to no
    // triangle. Only 0, 1, 2 may come through, and the single uv must be padded to three.
    broken.indices = {0, 1, 2, 0, 9, 1, 2};
    broken.uv = {{0.5f, 0.5f}};
    const MeshData before = broken;
    MeshData dst;
    meshes::Append(dst, broken);
    EXPECT_EQ(dst.indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(dst.uv.size(), 3u);
    EXPECT_EQ(broken.indices, before.indices);
    EXPECT_EQ(broken.uv.size(), 1u);

    MeshData twice = *part;
    // Source and destination are one object here, so growing its arrays can move the very data
    // being read. The old sizes and contents must still be the ones copied.
    meshes::Append(twice, twice, glm::translate(Matrix4x4(1.0f), Vector3(0, 5, 0)));
    ASSERT_EQ(twice.positions.size(), 2 * part->positions.size());
    ASSERT_EQ(twice.indices.size(), 2 * part->indices.size());
    const size_t n = part->positions.size();
    EXPECT_EQ(twice.positions[n], part->positions[0] + Vector3(0, 5, 0));
    EXPECT_EQ(twice.indices.back(), static_cast<uint32_t>(n) + part->indices.back());
}

// Merging straight into facets gives what merging and then flat shading gives, to the bit: with a
// mirrored part, a part without colours or uv, a damaged part and a missing one.
TEST(MeshTools, MergeFlatIsMergeThenFlatShade) {
    MeshPtr plain = std::make_shared<MeshData>();
    plain->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0.5f}};
    plain->indices = {0, 1, 2, 1, 3, 2};
    MeshPtr damaged = std::make_shared<MeshData>(*plain);
    // This seventh index is both out of range and without a triangle, and the one colour has to
    // stretch over four vertices.
    damaged->indices.push_back(9);
    damaged->colors = {{0.5f, 0.5f, 0.5f, 1}};
    const std::vector<meshes::Part> parts = {
        {meshes::Cylinder(0.7f, 1.3f, 7, Vector4(0.1f, 0.5f, 0.9f, 1)),
         glm::rotate(glm::translate(Matrix4x4(1.0f), Vector3(1, 2, 3)), 0.4f, Vector3(0.3f, 1, 0.1f))},
        {meshes::Sphere(0.9f, 1, Vector4(1, 0.5f, 0, 1)), glm::scale(Matrix4x4(1.0f), Vector3(-1.2f, 0.8f, 1.1f))},
        {plain, glm::translate(Matrix4x4(1.0f), Vector3(0, -2, 0))},
        {nullptr, Matrix4x4(1.0f)},
        {damaged, Matrix4x4(1.0f)},
        {meshes::PlaneGrid(2, 3, 2, 2), Matrix4x4(1.0f)},
    };
    MeshPtr expected = meshes::Merge(parts);
    // The long way round: the merged mesh is built first and then split into facets, which gives
    // the reference result.
    meshes::FlatShade(*expected);
    MeshPtr got = meshes::MergeFlat(parts);
    EXPECT_EQ(got->name, expected->name);
    EXPECT_EQ(got->positions, expected->positions);
    EXPECT_EQ(got->normals, expected->normals);
    EXPECT_EQ(got->colors, expected->colors);
    EXPECT_EQ(got->uv, expected->uv);
    EXPECT_EQ(got->indices, expected->indices);
    // The change counter must match too, not just the geometry.
    EXPECT_EQ(got->version, expected->version);
    // No parts gives an empty mesh, not a null pointer.
    EXPECT_EQ(meshes::MergeFlat({})->positions.size(), 0u);
}

TEST(MeshTools, SanitizeRepairsBrokenMeshes) {
    MeshData m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    m.indices = {0, 1, 2, 0, 7, 1, 2};  // a triangle past the vertices and a stray index
    m.colors = {{1, 1, 1, 1}};
    EXPECT_FALSE(meshes::Sanitize(m));
    EXPECT_EQ(m.indices, (std::vector<uint32_t>{0, 1, 2}));
    EXPECT_EQ(m.colors.size(), 3u);
    // The result says whether the mesh was already sound: false when something had to be repaired,
    // true on this second pass.
    EXPECT_TRUE(meshes::Sanitize(m));
    meshes::FlatShade(m);
    // The mesh came without normals. FlatShade derives this one from the edges: (1, 0, 0) x (0, 1,
    // 0) = (0, 0, 1).
    EXPECT_EQ(m.normals[0], Vector3(0, 0, 1));
}

}  // namespace
