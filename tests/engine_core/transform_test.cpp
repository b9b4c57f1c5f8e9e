// World-space placement under a moving parent: the parent's inverse is kept between calls, so
// every change anywhere above a transform must show in the next placement.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"

using namespace eng;

namespace {

// The tolerance is absolute and applies to each axis by itself, so a failure shows which
// coordinate went wrong. EXPECT rather than ASSERT lets the caller's loop go on to its remaining
// steps, and a NaN coordinate fails too because it is near nothing.
void ExpectNear(const Vector3& a, const Vector3& b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

}  // namespace

// Placing the child needs the parent's inverse and reading it back needs the parent's forward
// matrix, so a stale inverse shows as a miss. With the parent at (1, 0, 0) the target becomes
// local (4, 6, 7). After the parent moves to (3, -2, 4) it must become (2, 8, 3), while the old
// inverse would put the child at (7, 4, 11).
TEST(Transform, WorldPlacementFollowsEveryChangeAbove) {
    Engine engine;
    Transform* grand = engine.CreateObject("grand")->transform();
    Transform* parent = engine.CreateObject("parent", grand)->transform();
    Transform* child = engine.CreateObject("child", parent)->transform();
    parent->SetLocalPosition(Vector3(1, 0, 0));
    const Vector3 target(5, 6, 7);

    struct Step {
        const char* what;
        // A plain function pointer is enough because the lambdas capture nothing and get both
        // ancestors as arguments.
        void (*change)(Transform* grand, Transform* parent);
    };
    // The steps build on one another and nothing is reset between them, so the grandparent turns
    // while the parent is already moved, turned and unevenly scaled. Reordering them changes which
    // poses get tested.
    const Step steps[] = {
        {"parent moved", [](Transform*, Transform* p) { p->SetLocalPosition(Vector3(3, -2, 4)); }},
        {"parent turned", [](Transform*, Transform* p) { p->SetLocalRotation(Euler(0, 90, 0)); }},
        {"parent scaled", [](Transform*, Transform* p) { p->SetLocalScale(Vector3(2, 1, 0.5f)); }},
        {"grandparent moved", [](Transform* g, Transform*) { g->SetPosition(Vector3(-8, 1, 2)); }},
        {"grandparent turned", [](Transform* g, Transform*) { g->SetRotation(Euler(30, 0, 10)); }},
    };
    child->SetPosition(target);
    ExpectNear(child->position(), target, "first placement");
    for (const Step& s : steps) {
        s.change(grand, parent);
        // This asks the parent directly, without the child: it fails when the forward matrix has
        // taken up the change and the inverse has not.
        ExpectNear(parent->InverseTransformPoint(parent->TransformPoint(Vector3(1, 2, 3))), Vector3(1, 2, 3), s.what);
        child->SetPosition(target);
        ExpectNear(child->position(), target, s.what);
    }
}

// A parent's move leaves the child's own matrix alone; the child's next change of its own pose
// must still show, whatever was read in between.
TEST(Transform, OwnChangeAfterParentMoveShows) {
    Engine engine;
    Transform* parent = engine.CreateObject("parent")->transform();
    Transform* child = engine.CreateObject("child", parent)->transform();
    child->SetLocalPosition(Vector3(1, 2, 3));

    struct Case {
        const char* what;
        void (*change)(Transform* child);
        Vector3 point;     // a local point of the child
        Vector3 expected;  // where it lands, the parent standing at (20, 0, 0)
    };
    // The expected points follow from scale, then turn, then the child's offset (1, 2, 3), then
    // the parent at (20, 0, 0). For "scaled", (1, 1, 1) becomes (2, 3, 4), then (3, 5, 7), then
    // (23, 5, 7). For "turned", half a turn about z sends (1, 0, 0) to (-1, 0, 0), which lands at
    // (20, 2, 3).
    const Case cases[] = {
        {"moved", [](Transform* c) { c->SetLocalPosition(Vector3(0, 5, 0)); }, Vector3(0), Vector3(20, 5, 0)},
        {"scaled", [](Transform* c) { c->SetLocalScale(Vector3(2, 3, 4)); }, Vector3(1, 1, 1), Vector3(23, 5, 7)},
        {"turned", [](Transform* c) { c->SetLocalRotation(Euler(0, 0, 180)); }, Vector3(1, 0, 0), Vector3(20, 2, 3)},
        {"turned by world rotation", [](Transform* c) { c->SetRotation(Euler(0, 180, 0)); }, Vector3(0, 0, 1),
         Vector3(21, 2, 2)},
        {"placed in world space", [](Transform* c) { c->SetPosition(Vector3(-4, 0, 9)); }, Vector3(0), Vector3(-4, 0, 9)},
    };
    for (const Case& c : cases) {
        // Each case leaves its own change behind, so the whole local pose is put back first. The
        // quaternion takes w first, which makes (1, 0, 0, 0) the identity.
        child->SetLocalPosition(Vector3(1, 2, 3));
        child->SetLocalRotation(Quaternion(1, 0, 0, 0));
        child->SetLocalScale(Vector3(1));
        parent->SetLocalPosition(Vector3(7, 7, 7));
        // This read matters as much as the check: it has the child's world pose worked out under
        // the parent at (7, 7, 7), so the next move has an older result to outdate.
        ExpectNear(child->position(), Vector3(8, 9, 10), c.what);
        parent->SetLocalPosition(Vector3(20, 0, 0));
        ExpectNear(child->position(), Vector3(21, 2, 3), c.what);  // follows the parent only
        // The reads above have already taken in the parent's move, so only the child's own change
        // is left to be noticed here.
        c.change(child);
        ExpectNear(child->TransformPoint(c.point), c.expected, c.what);
    }
}

// The world version is kept while a transform is clean: every change above it, read or not in
// between, must still show, and after a move to another parent only the new chain counts.
TEST(Transform, WorldVersionFollowsEveryChangeAboveAndAMoveToAnotherParent) {
    Engine engine;
    Transform* grand = engine.CreateObject("grand")->transform();
    Transform* parent = engine.CreateObject("parent", grand)->transform();
    Transform* child = engine.CreateObject("child", parent)->transform();
    Transform* other = engine.CreateObject("other")->transform();
    struct Step {
        const char* what;
        Transform* moved;
        bool readBetween;  // read the pose first, so that the child is clean when asked
        // Whether the step must raise the child's version; false means the version must stay
        // exactly as it was.
        bool shows;
    };
    // The second grandparent move comes with no read before the version is asked for, so
    // worldVersion() has to notice a change two levels up without help from position().
    const Step steps[] = {
        {"grandparent moved", grand, true, true},   {"grandparent moved again", grand, false, true},
        {"parent moved", parent, true, true},       {"child moved", child, false, true},
        {"another root moved", other, true, false},
    };
    // The counter is shared by both loops through the capture, so a step never writes a position
    // its transform already holds. The grandparent gets 1, then 2, and later 8.
    int n = 0;
    auto check = [&](const Step& s) {
        (void)child->position();
        // The read just above brings the child up to date, so this baseline holds no change still
        // waiting from an earlier step.
        const uint64_t before = child->worldVersion();
        s.moved->SetLocalPosition(Vector3(static_cast<float>(++n), 0, 0));
        if (s.readBetween) (void)child->position();
        const uint64_t after = child->worldVersion();
        // Only growth is required, not a step of one, so the amount a change adds may vary.
        if (s.shows) EXPECT_GT(after, before) << s.what;
        else EXPECT_EQ(after, before) << s.what;
        (void)child->position();
        // For steps without a read in between, this is the first read since the move. The version
        // given before it must already be the one that holds after it.
        EXPECT_EQ(child->worldVersion(), after) << s.what << ": reading the pose changes nothing";
    };
    for (const Step& s : steps) check(s);

    (void)child->position();
    const uint64_t underOld = child->worldVersion();
    child->SetParent(other);
    (void)child->position();
    // Only a difference is asked for, not growth, since the new chain may have seen fewer changes
    // than the old one and give a smaller number.
    EXPECT_NE(child->worldVersion(), underOld) << "moved under another parent";
    // What remains after taking away the new parent's version is the child's own share. It stays
    // fixed as long as the child itself is not changed, and none of the steps below change it.
    const uint64_t ownPart = child->worldVersion() - other->worldVersion();
    const Step afterMove[] = {
        {"new parent moved", other, true, true},
        {"old parent moved", parent, true, false},
        {"old grandparent moved", grand, false, false},
    };
    for (const Step& s : afterMove) check(s);
    // Moving the new parent must raise both versions by the same amount. If the parent went from 3
    // to 4 and the child from 5 to 6, the difference would stay 2.
    EXPECT_EQ(child->worldVersion() - other->worldVersion(), ownPart) << "the child's own part is its own";
}

// World-to-local is worked out the cheap way for poses whose axes stand at right angles, and the
// general way for a sheared one (a turned child under a parent scaled unevenly): both invert.
TEST(Transform, WorldToLocalInvertsSquareAndShearedPoses) {
    Engine engine;
    Transform* parent = engine.CreateObject("parent")->transform();
    Transform* child = engine.CreateObject("child", parent)->transform();
    Transform* leaf = engine.CreateObject("leaf", child)->transform();
    struct Case {
        const char* what;
        Vector3 parentScale;
        Quaternion parentTurn, childTurn;
    };
    // The last case is only just sheared. The child's x and y axes, at 45 degrees and stretched by
    // 1.002 along y, have a dot product of about 0.002. Taken as square, the point with x = -40
    // would come back about 0.08 off in y, far beyond the 1e-3 allowed, so a loose right-angle
    // test is caught.
    const Case cases[] = {
        {"plain", Vector3(1), IdentityQuat(), IdentityQuat()},
        {"turned and scaled evenly", Vector3(2.5f), Euler(10, 40, -20), Euler(0, 0, 30)},
        {"scaled unevenly, child straight", Vector3(2, 1, 0.5f), Euler(0, 90, 0), IdentityQuat()},
        {"sheared", Vector3(3, 1, 0.25f), Euler(5, 0, 0), Euler(0, 45, 30)},
        {"sheared a little", Vector3(1, 1.002f, 1), IdentityQuat(), Euler(0, 0, 45)},
    };
    // The origin tests the offset alone, while the far point magnifies small errors in the axes.
    const Vector3 points[] = {Vector3(0), Vector3(1, 2, 3), Vector3(-40, 7, 250)};
    for (const Case& c : cases) {
        parent->SetLocalPosition(Vector3(4, -3, 12));
        parent->SetLocalScale(c.parentScale);
        parent->SetLocalRotation(c.parentTurn);
        child->SetLocalPosition(Vector3(1, 1, 0));
        child->SetLocalRotation(c.childTurn);
        for (const Vector3& p : points) {
            Vector3 back = child->InverseTransformPoint(child->TransformPoint(p));
            EXPECT_NEAR(Distance(back, p), 0.0f, 1e-3f) << c.what;
            // The leaf hangs under the child, so placing it goes through the child's inverse by
            // way of SetPosition, a second route beside InverseTransformPoint.
            leaf->SetPosition(p);
            EXPECT_NEAR(Distance(leaf->position(), p), 0.0f, 1e-3f) << c.what << ": placed in world space";
        }
    }
}

// The local matrix is built without glm's products of unit matrices; it must keep glm's bits,
// down to the sign of every entry that comes out zero (a -0 turns into pi or -inf further on).
TEST(Transform, LocalMatrixKeepsGlmBitsDownToTheSignOfZero) {
    Engine engine;
    Transform* root = engine.CreateObject("root")->transform();
    Transform* parent = engine.CreateObject("parent")->transform();
    Transform* child = engine.CreateObject("child", parent)->transform();
    parent->SetLocalPosition(Vector3(3.0f, -1.0f, 0.0f));
    parent->SetLocalRotation(Euler(0, 180, 0));
    const float inf = std::numeric_limits<float>::infinity();
    // Copying the position straight into the matrix would not match glm, which adds up products
    // with the unit matrix. A -0 in x has +0 added and ends as +0. An infinite x is multiplied by
    // the zeros of the other rows and makes them NaN.
    const Vector3 positions[] = {Vector3(0.0f),
                                 Vector3(-0.0f, 0.0f, -0.0f),
                                 Vector3(-1.0f, -2.0f, -3.0f),
                                 Vector3(-4.0f, 0.0f, 2.5f),
                                 Vector3(1e-40f, -1e-40f, 7.0f),
                                 Vector3(inf, 0.0f, 1.0f)};
    // These turns are chosen for entries that are zero or close to it. With every component at
    // plus or minus 0.5, a diagonal entry is 1 - 2 * (0.25 + 0.25), exactly zero.
    const Quaternion turns[] = {IdentityQuat(),
                                Quaternion(1.0f, -0.0f, 0.0f, -0.0f),
                                Quaternion(-0.70710677f, -0.0f, 0.70710677f, -0.0f),
                                Quaternion(0.0f, -1.0f, -0.0f, -0.0f),
                                Euler(0, 90, 0),
                                Euler(0, -180, 0),
                                Euler(-90, 0, 0),
                                Euler(30, -45, 10),
                                Euler(-180, -180, -30),
                                Quaternion(0.5f, -0.5f, -0.5f, -0.5f)};
    // Zero, negative and -0 scales decide the sign of the zeros in a column, and 1e-30 is so small
    // that its square vanishes in a float.
    const Vector3 scales[] = {Vector3(1.0f),
                              Vector3(2.0f, 0.5f, 3.0f),
                              Vector3(0.0f, 1.0f, 1.0f),
                              Vector3(-1.0f, 1.0f, 1.0f),
                              Vector3(1.0f, -0.0f, 1.0f),
                              Vector3(1e-30f, 1e-30f, 1.0f)};
    // The loops cover 6 * 10 * 6 = 360 poses, each on a root, whose world matrix is its local one,
    // and on a child, whose local matrix is multiplied by the parent's.
    for (const Vector3& p : positions)
        for (const Quaternion& q : turns)
            for (const Vector3& s : scales)
                for (Transform* t : {root, child}) {
                    t->SetLocalPosition(p);
                    t->SetLocalRotation(q);
                    t->SetLocalScale(s);
                    // The pose is read back from the transform instead of taken from p, q and s,
                    // so the test judges how the matrix is built and not what the setters store.
                    const Matrix4x4 local = glm::translate(Matrix4x4(1.0f), t->localPosition()) *
                                            glm::mat4_cast(t->localRotation()) *
                                            glm::scale(Matrix4x4(1.0f), t->localScale());
                    const Matrix4x4 expected = t == root ? local : parent->localToWorldMatrix() * local;
                    const Matrix4x4& got = t->localToWorldMatrix();
                    // Comparing bytes is needed because == takes -0 and +0 as equal and calls a
                    // NaN unequal to itself, which would fail the poses with an infinite position.
                    EXPECT_EQ(std::memcmp(&got, &expected, sizeof got), 0)
                        << (t == root ? "root" : "child") << ", position " << p.x << " " << p.y << " " << p.z
                        << ", turn " << q.x << " " << q.y << " " << q.z << " " << q.w << ", scale " << s.x << " " << s.y
                        << " " << s.z;
                }
}

// A world turn and the local turn SetRotation works out keep glm's bits; a turn that is not a
// number stays one (glm's normalize lets it through rather than calling it the identity).
TEST(Transform, TurnsUpAndDownTheTreeKeepGlmBits) {
    Engine engine;
    Transform* parent = engine.CreateObject("parent")->transform();
    Transform* child = engine.CreateObject("child", parent)->transform();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // glm's normalize returns the identity only when the length is <= 0. That test is false for
    // NaN, so the division goes ahead and spreads the NaN; a shortcut testing for "not greater
    // than zero" would wrongly give the identity.
    const Quaternion turns[] = {IdentityQuat(),
                                Quaternion(1.0f, -0.0f, 0.0f, -0.0f),
                                Euler(0, 90, 0),
                                Euler(-180, -180, -30),
                                Euler(30, -45, 10),
                                Euler(89.9f, 0.1f, -179.0f),
                                Quaternion(0.5f, -0.5f, -0.5f, -0.5f),
                                Quaternion(nan, 0.0f, 0.0f, 0.0f)};
    // Two NaNs match whatever their bits, since their sign and payload carry no meaning here.
    // Other components must agree bit for bit, so -0 differs from +0, and q differs from -q
    // although both are the same turn.
    auto same = [](const Quaternion& a, const Quaternion& b) {
        for (int i = 0; i < 4; ++i)
            if (std::isnan(a[i]) != std::isnan(b[i]) || (!std::isnan(a[i]) && std::memcmp(&a[i], &b[i], 4) != 0))
                return false;
        return true;
    };
    for (const Quaternion& up : turns)
        for (const Quaternion& own : turns) {
            parent->SetLocalRotation(up);
            child->SetLocalRotation(own);
            const Quaternion world = glm::normalize(parent->rotation() * child->localRotation());
            EXPECT_TRUE(same(child->rotation(), world))
                << "world turn under " << up.x << " " << up.y << " " << up.z << " " << up.w << " of " << own.x << " "
                << own.y << " " << own.z << " " << own.w;
            // From here own is a world turn, replacing the local one set above, so the check of
            // rotation() has to come first.
            child->SetRotation(own);
            // The parent's inverse stands on the left because a world turn is parent times local.
            // The parent has not changed since the first check, so its rotation can be read after
            // the call.
            const Quaternion local = glm::normalize(glm::inverse(parent->rotation()) * own);
            EXPECT_TRUE(same(child->localRotation(), local))
                << "local turn under " << up.x << " " << up.y << " " << up.z << " " << up.w;
        }
}
