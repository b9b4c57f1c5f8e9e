/*
 * Checks that MakeMeshShape gives the same local box and the same serialized tree, byte for byte,
 * as a btBvhTriangleMeshShape built straight from the same vertices and indices. The test walks a
 * list of meshes, builds both shapes for each one and compares them through Bytes and TreeBytes.
 * Comparing bytes is stricter than comparing floats, since -0.0 and 0.0 are equal as numbers but
 * differ in their bits.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/physics/detail/PhysicsInternal.h"

using namespace eng::physics_detail;

namespace {

struct Triangles {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
};

// A grid of cells along x and z, each two triangles, with heights from fn.
template <class Fn>
Triangles Grid(int cellsX, int cellsZ, Fn&& height) {
    Triangles t;
    for (int z = 0; z <= cellsZ; ++z) {
        for (int x = 0; x <= cellsX; ++x) {
            float px = -5.0f + 10.0f * static_cast<float>(x) / static_cast<float>(cellsX);
            float pz = 30.0f * static_cast<float>(z) / static_cast<float>(cellsZ);
            t.vertices.insert(t.vertices.end(), {px, height(px, pz), pz});
        }
    }
    for (int z = 0; z < cellsZ; ++z) {
        for (int x = 0; x < cellsX; ++x) {
            // A row holds cellsX + 1 vertices, so c lies one row further along z than a. With
            // cellsX = 2, the cell x = 1, z = 1 has a = 4, b = 5, c = 7 and d = 8.
            int a = z * (cellsX + 1) + x, b = a + 1, c = a + cellsX + 1, d = c + 1;
            t.indices.insert(t.indices.end(), {a, c, b, b, c, d});
        }
    }
    return t;
}

std::vector<unsigned char> Bytes(const btVector3& v) {
    // Takes x, y and z and leaves out the fourth component btVector3 carries, which is no part of
    // the box.
    std::vector<unsigned char> out(3 * sizeof(btScalar));
    std::memcpy(out.data(), &v, out.size());
    return out;
}

std::vector<unsigned char> TreeBytes(btBvhTriangleMeshShape& s) {
    const btOptimizedBvh* bvh = s.getOptimizedBvh();
    // Moving the start up to a 16-byte boundary takes at most 15 bytes, hence the spare room. The
    // zero fill gives any byte that serialize leaves alone the same value in both trees.
    std::vector<unsigned char> out(bvh->calculateSerializeBufferSize() + 16, 0);
    // The buffer must be 16-byte aligned.
    auto* at = reinterpret_cast<unsigned char*>((reinterpret_cast<uintptr_t>(out.data()) + 15) & ~uintptr_t(15));
    EXPECT_TRUE(bvh->serialize(at, bvh->calculateSerializeBufferSize(), false));
    return std::vector<unsigned char>(at, at + bvh->calculateSerializeBufferSize());
}

struct TreeCase {
    const char* what;
    Triangles mesh;
    bool boxGiven;  // the mesh's box is worked out by us rather than by Bullet
};

TEST(MeshTree, GivesBulletTheBoxItWouldFindAndTheTreeItWouldBuild) {
    Triangles zeros;
    // Signed zeros tie on every axis; the first vertex furthest along an axis is Bullet's.
    zeros.vertices = {-0.0f, -0.0f, 0.0f, 1, 0.0f, -0.0f, 0.0f, 0.0f, 1, 1, -0.0f, 1, -0.0f, 0.0f, -0.0f};
    // Vertices 0, 2 and 4 share the smallest x as -0.0, 0.0 and -0.0, so which of them is taken
    // shows in the bytes.
    zeros.indices = {0, 2, 1, 1, 2, 3, 4, 2, 1};
    Triangles unused = Grid(3, 3, [](float, float) { return 0.5f; });
    // Vertices no triangle uses stay out of the box.
    unused.vertices.insert(unused.vertices.end(), {100, -100, 100, -100, 100, -100});
    Triangles far = Grid(2, 2, [](float x, float) { return x; });
    // Index 4 is the y of vertex 1, which the first triangle uses. The value lies beyond Bullet's
    // BT_LARGE_FLOAT of 1e18, and for this mesh the box is left to Bullet.
    far.vertices[4] = 1e20f;

    TreeCase cases[] = {
        {"a wave", Grid(20, 28, [](float x, float z) { return 1.3f * std::sin(z * 0.4f) * (1.0f - x * x / 40.0f); }),
         true},
        {"signed zeros", zeros, true},
        {"vertices no triangle uses", unused, true},
        {"a vertex far out of range", far, false},
    };
    for (TreeCase& c : cases) {
        std::shared_ptr<MeshShape> ours = MakeMeshShape(c.mesh.vertices, c.mesh.indices);
        ASSERT_TRUE(ours && ours->bvh) << c.what;
        EXPECT_EQ(ours->array->hasPremadeAabb(), c.boxGiven) << c.what;

        // The array points into c.mesh and the shape points to the array, so both must outlive the
        // shape.
        btTriangleIndexVertexArray array(static_cast<int>(c.mesh.indices.size() / 3), c.mesh.indices.data(),
                                         3 * sizeof(int), static_cast<int>(c.mesh.vertices.size() / 3),
                                         c.mesh.vertices.data(), 3 * sizeof(btScalar));
        btBvhTriangleMeshShape bullets(&array, true, true);

        EXPECT_EQ(Bytes(ours->bvh->getLocalAabbMin()), Bytes(bullets.getLocalAabbMin())) << c.what;
        EXPECT_EQ(Bytes(ours->bvh->getLocalAabbMax()), Bytes(bullets.getLocalAabbMax())) << c.what;
        EXPECT_EQ(TreeBytes(*ours->bvh), TreeBytes(bullets)) << c.what;
    }
}

}  // namespace
