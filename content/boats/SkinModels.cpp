/*
 * Builds low-poly boat meshes from coloured primitives and breaks a finished mesh into debris
 * pieces. Each boat has a function that fills a list of parts, a part being a mesh with a
 * placement matrix; shared helpers derive the hull, rails and motors from one HullShape, so they
 * stay attached when its measures change. BuildSkinModel looks the kind up in a table, runs its
 * function and merges the list into one mesh. BreakSkinModel can then split such a mesh, using
 * only its positions, indices and colours.
 */
#include "content/boats/SkinModels.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/MeshTools.h"

namespace content {
namespace {

using eng::MeshPtr;
using eng::Vector3;
using eng::Vector4;
namespace meshes = eng::meshes;
using Parts = std::vector<meshes::Part>;

// Placement: move, then turn (degrees: yaw about y, pitch about x, roll about z), then scale.
eng::Matrix4x4 xf(const Vector3& p, const Vector3& euler = Vector3(0.0f), const Vector3& s = Vector3(1.0f)) {
    // Each call multiplies on the right, so a vertex meets the steps in reverse: scaled along the
    // shape's own axes first, then rolled, pitched, yawed, and moved last. That keeps p in boat
    // space whatever the angles are.
    eng::Matrix4x4 m = glm::translate(eng::Matrix4x4(1.0f), p);
    m = glm::rotate(m, glm::radians(euler.y), Vector3(0, 1, 0));
    m = glm::rotate(m, glm::radians(euler.x), Vector3(1, 0, 0));
    m = glm::rotate(m, glm::radians(euler.z), Vector3(0, 0, 1));
    return glm::scale(m, s);
}

// Shapes along the boat's length: a cylinder or cone lying on z (a cone's tip at +z).
eng::Matrix4x4 alongZ(const Vector3& p, const Vector3& s = Vector3(1.0f)) { return xf(p, Vector3(90, 0, 0), s); }

Vector4 shade(const Vector4& c, float f) { return {c.x * f, c.y * f, c.z * f, c.w}; }

const Vector4 kBlack{0.12f, 0.12f, 0.14f, 1.0f};
const Vector4 kWhite{0.96f, 0.96f, 0.94f, 1.0f};
const Vector4 kGlass{0.55f, 0.8f, 0.95f, 1.0f};
const Vector4 kSteel{0.62f, 0.65f, 0.7f, 1.0f};

// A flat triangle seen from both sides (sails, flags).
MeshPtr Sheet(const Vector3& a, const Vector3& b, const Vector3& c, const Vector4& color) {
    auto m = std::make_shared<eng::MeshData>();
    // The second triangle is the first with two corners swapped, so it faces the other way.
    // Corners are repeated rather than shared because each side needs a normal of its own.
    m->positions = {a, b, c, a, c, b};
    m->colors.assign(6, color);
    m->indices = {0, 1, 2, 3, 4, 5};
    meshes::FlatShade(*m);
    return m;
}

// The shape of a planing hull: flat deck, straight sides down to the chines, a V bottom to
// the keel, and a bow that narrows to a raised point.
struct HullShape {
    float beam = 1.1f;     // width at the deck
    float length = 2.3f;   // stern to bow tip
    float bow = 0.9f;      // length of the pointed part
    float deck = 0.0f;     // deck height
    float chine = -0.35f;  // where the sides meet the bottom
    float keel = -0.55f;   // bottom of the V
    float sheer = 0.15f;   // the bow tip's rise above the deck
};

// About twenty triangles. Each one is wound to face away from the hull's middle line.
MeshPtr VHull(const HullShape& h, const Vector4& side, const Vector4& deck, const Vector4& bottom) {
    // The hull is centred on z = 0. With the default length 2.3 and bow 0.9 the stern sits at
    // -1.15, the straight part ends at 1.15 - 0.9 = 0.25 and the tip is at 1.15. The bow must stay
    // shorter than the length.
    const float hw = h.beam * 0.5f, zs = -h.length * 0.5f, zb = h.length * 0.5f - h.bow, zt = h.length * 0.5f;
    const Vector3 dls(-hw, h.deck, zs), drs(hw, h.deck, zs), cls(-hw, h.chine, zs), crs(hw, h.chine, zs);
    const Vector3 ks(0, h.keel, zs);
    const Vector3 dlm(-hw, h.deck, zb), drm(hw, h.deck, zb), clm(-hw, h.chine, zb), crm(hw, h.chine, zb);
    const Vector3 km(0, h.keel, zb);
    const Vector3 tip(0, h.deck + h.sheer, zt), foot(0, h.chine + (h.deck - h.chine) * 0.25f, zt - h.bow * 0.12f);
    auto m = std::make_shared<eng::MeshData>();
    // Gives each triangle three corners of its own, so neighbouring faces can differ in colour.
    // The corners come in by value because the winding test may swap them.
    auto tri = [&](Vector3 a, Vector3 b, Vector3 c, const Vector4& colour, const Vector3& centre) {
        const Vector3 n = glm::cross(b - a, c - a);
        // A normal that points back towards the centre means the face is wound inwards, and
        // swapping two corners flips it. The first deck triangle comes out pointing down as
        // listed; its middle is above the keel point, so the dot product is negative and it is
        // turned up. Corners may be listed in either order, but the centre must lie on the inner
        // side of the face.
        if (glm::dot(n, (a + b + c) / 3.0f - centre) < 0.0f) std::swap(b, c);
        for (const Vector3& v : {a, b, c}) {
            m->indices.push_back(static_cast<uint32_t>(m->positions.size()));
            m->positions.push_back(v);
            m->colors.push_back(colour);
        }
    };
    // Faces are turned away from a point on the middle line at their own height and length.
    const float midY = (h.deck + h.keel) * 0.5f;
    auto inner = [&](float z) { return Vector3(0, midY, z); };
    // Deck faces are judged from the keel line and bottom faces from the deck line, so the
    // reference point is well clear of the face's plane and the sign is certain.
    tri(dls, drs, drm, deck, Vector3(0, h.keel, zs));
    tri(dls, drm, dlm, deck, Vector3(0, h.keel, zs));
    tri(dlm, drm, tip, deck, Vector3(0, h.keel, zb));
    // Both sides use the same corner lists. Mirroring x reverses the winding of one side, and tri
    // puts that right.
    for (float sx : {-1.0f, 1.0f}) {
        const Vector3 ds = sx < 0 ? dls : drs, cs = sx < 0 ? cls : crs, dm = sx < 0 ? dlm : drm,
                      cm = sx < 0 ? clm : crm;
        tri(ds, cs, cm, side, inner(zs));
        tri(ds, cm, dm, side, inner(zs));
        tri(dm, cm, tip, side, inner(zb));
        tri(cm, foot, tip, side, inner(zb));
        tri(cs, ks, km, bottom, Vector3(0, h.deck, zs));
        tri(cs, km, cm, bottom, Vector3(0, h.deck, zs));
        tri(cm, km, foot, bottom, Vector3(0, h.deck, zb));
    }
    tri(dls, drs, crs, side, Vector3(0, midY, 0));
    tri(dls, crs, cls, side, Vector3(0, midY, 0));
    tri(cls, crs, ks, side, Vector3(0, midY, 0));
    return m;
}

void Hull(Parts& p, const HullShape& h, const Vector4& side, const Vector4& deck, const Vector4& bottom) {
    p.push_back({VHull(h, side, deck, bottom), eng::Matrix4x4(1.0f)});
}

// A rub rail along both sides just under the deck edge.
void RubRail(Parts& p, const HullShape& h, const Vector4& c) {
    // The rail covers only the straight part, since a box can't follow the bow. For the default
    // shape it is 2.3 - 0.9 = 1.4 long, with its middle at -1.15 + 0.7 = -0.45.
    const float len = h.length - h.bow;
    for (float x : {-1.0f, 1.0f})
        p.push_back({meshes::Box(Vector3(0.06f, 0.08f, len), c),
                     xf(Vector3(x * (h.beam * 0.5f + 0.01f), h.deck - 0.07f, -h.length * 0.5f + len * 0.5f))});
}

// An outboard motor hung on the transom: cowl, leg into the water, a small propeller hub.
void Outboard(Parts& p, const HullShape& h, const Vector4& cowl, float size = 1.0f) {
    // Only the length and deck height of the shape are read, so a craft without a V hull can pass
    // a HullShape with just those two set. The offsets grow with size, which keeps the motor's
    // parts joined at any scale.
    const float z = -h.length * 0.5f - 0.12f * size;
    p.push_back({meshes::Box(Vector3(0.32f, 0.38f, 0.34f) * size, cowl),
                 xf(Vector3(0, h.deck + 0.12f * size, z - 0.08f * size))});
    p.push_back({meshes::Box(Vector3(0.1f, 0.5f, 0.12f) * size, kBlack),
                 xf(Vector3(0, h.deck - 0.3f * size, z - 0.05f * size))});
    p.push_back({meshes::Cylinder(0.07f * size, 0.2f * size, 5, kSteel),
                 alongZ(Vector3(0, h.deck - 0.52f * size, z - 0.05f * size))});
}

// A jet nozzle low on the transom (jet skis, sit-on craft).
void JetNozzle(Parts& p, const HullShape& h) {
    p.push_back({meshes::Cylinder(0.12f, 0.22f, 6, kSteel),
                 alongZ(Vector3(0, (h.chine + h.keel) * 0.5f + 0.05f, -h.length * 0.5f - 0.08f))});
}

// A raked windscreen across the deck.
void Windscreen(Parts& p, float width, float height, float y, float z, float rake = -35.0f) {
    // A negative rake leans the top towards the stern. The middle is lifted by 0.4 of the height
    // rather than half because a leaning pane reaches less far down: at 35 degrees its lower half
    // spans about 0.41 of the height, so the bottom edge rests about on y.
    p.push_back({meshes::Box(Vector3(width, height, 0.05f), kGlass),
                 xf(Vector3(0, y + height * 0.4f, z), Vector3(rake, 0, 0))});
}

// The default boat: a sit-on sled that took to the water. Narrow V hull, padded seat,
// handlebar behind a small screen, two skis as spray rails at the bow, a jet at the stern.
Parts SnowMobile(const SkinColors& k) {
    Parts p;
    HullShape h;
    h.beam = 0.95f, h.length = 2.4f, h.bow = 0.95f, h.deck = -0.05f, h.chine = -0.35f, h.keel = -0.55f, h.sheer = 0.2f;
    Hull(p, h, k.body, k.body, kWhite);
    RubRail(p, h, k.trim);
    p.push_back({meshes::Box(Vector3(0.5f, 0.22f, 0.95f), kBlack), xf(Vector3(0, 0.06f, -0.45f))});
    p.push_back({meshes::Box(Vector3(0.55f, 0.26f, 0.45f), k.body), xf(Vector3(0, 0.05f, 0.3f), Vector3(-18, 0, 0))});
    Windscreen(p, 0.5f, 0.25f, 0.15f, 0.5f, -40.0f);
    p.push_back({meshes::Cylinder(0.03f, 0.75f, 5, kSteel), xf(Vector3(0, 0.36f, 0.28f), Vector3(0, 0, 90))});
    for (float x : {-0.42f, 0.42f}) {
        // Each ski is a level runner plus a short front piece, whose pitch of -35 degrees lifts
        // its forward end.
        p.push_back({meshes::Box(Vector3(0.14f, 0.05f, 1.0f), k.detail), xf(Vector3(x, -0.3f, 0.1f))});
        p.push_back(
            {meshes::Box(Vector3(0.14f, 0.05f, 0.3f), k.detail), xf(Vector3(x, -0.22f, 0.7f), Vector3(-35, 0, 0))});
    }
    JetNozzle(p, h);
    return p;
}

// Wide open runabout: white deck, wraparound screen, two seats, a big outboard.
Parts SpeedBoat(const SkinColors& k) {
    Parts p;
    HullShape h;
    h.beam = 1.3f, h.length = 2.5f, h.bow = 1.05f, h.deck = -0.02f, h.chine = -0.32f, h.keel = -0.58f, h.sheer = 0.16f;
    Hull(p, h, k.body, k.trim, kWhite);
    RubRail(p, h, k.detail);
    Windscreen(p, 1.05f, 0.3f, 0.0f, 0.3f, -45.0f);
    for (float x : {-0.28f, 0.28f}) {
        p.push_back({meshes::Box(Vector3(0.38f, 0.14f, 0.4f), kWhite), xf(Vector3(x, 0.05f, -0.25f))});
        p.push_back(
            {meshes::Box(Vector3(0.38f, 0.35f, 0.1f), kWhite), xf(Vector3(x, 0.17f, -0.47f), Vector3(10, 0, 0))});
    }
    Outboard(p, h, k.detail, 1.1f);
    return p;
}

Parts JetSki(const SkinColors& k) {
    Parts p;
    HullShape h;
    h.beam = 0.78f, h.length = 2.0f, h.bow = 0.8f, h.deck = -0.08f, h.chine = -0.32f, h.keel = -0.5f, h.sheer = 0.22f;
    Hull(p, h, k.body, k.body, k.trim);
    p.push_back({meshes::Box(Vector3(0.4f, 0.2f, 0.85f), kBlack), xf(Vector3(0, 0.04f, -0.3f))});
    p.push_back({meshes::Box(Vector3(0.5f, 0.3f, 0.4f), k.trim), xf(Vector3(0, 0.02f, 0.35f), Vector3(-20, 0, 0))});
    p.push_back({meshes::Cylinder(0.05f, 0.35f, 5, kSteel), xf(Vector3(0, 0.25f, 0.38f), Vector3(-20, 0, 0))});
    p.push_back({meshes::Cylinder(0.035f, 0.7f, 5, kSteel), xf(Vector3(0, 0.42f, 0.45f), Vector3(0, 0, 90))});
    for (float x : {-0.41f, 0.41f})
        p.push_back({meshes::Box(Vector3(0.05f, 0.06f, 1.2f), k.detail), xf(Vector3(x, -0.15f, -0.1f))});
    JetNozzle(p, h);
    return p;
}

Parts SailingBoat(const SkinColors& k) {
    Parts p;
    HullShape h;
    h.beam = 1.1f, h.length = 2.5f, h.bow = 1.0f, h.deck = -0.05f, h.chine = -0.3f, h.keel = -0.6f, h.sheer = 0.18f;
    Hull(p, h, k.body, kWhite, k.trim);
    RubRail(p, h, k.trim);
    p.push_back({meshes::Box(Vector3(0.6f, 0.22f, 0.7f), kWhite), xf(Vector3(0, 0.06f, -0.25f))});
    p.push_back({meshes::Cylinder(0.06f, 3.2f, 5, kSteel), xf(Vector3(0, 1.55f, 0.3f))});
    p.push_back({meshes::Cylinder(0.04f, 1.5f, 5, kSteel), alongZ(Vector3(0, 0.35f, -0.45f))});
    // Sail corners are already boat coordinates, so the placement is the identity. The mast has
    // radius 0.06 at z = 0.3 and fills 0.24 to 0.36; the mainsail starts at 0.22 and the foresail
    // at 0.38, clear of it. Moving the mast means moving both sails.
    p.push_back({Sheet(Vector3(0, 0.3f, 0.22f), Vector3(0, 3.0f, 0.22f), Vector3(0, 0.3f, -1.2f), k.detail),
                 eng::Matrix4x4(1.0f)});
    p.push_back({Sheet(Vector3(0, 0.25f, 0.38f), Vector3(0, 2.6f, 0.38f), Vector3(0, 0.1f, 1.3f), kWhite),
                 eng::Matrix4x4(1.0f)});
    return p;
}

Parts Catamaran(const SkinColors& k) {
    Parts p;
    HullShape h;
    h.beam = 0.38f, h.length = 2.5f, h.bow = 0.8f, h.deck = -0.12f, h.chine = -0.32f, h.keel = -0.5f, h.sheer = 0.12f;
    for (float x : {-0.62f, 0.62f}) {
        // Hull has no sideways offset, so each hull goes into its own list and its mesh is added
        // again with a shifted placement. Dropping the old placement is right only because Hull
        // uses the identity. The hulls reach 0.62 + 0.19 = 0.81 from the middle line and the
        // platform 0.775, so it covers the gap between them.
        Parts one;
        Hull(one, h, k.body, k.body, kWhite);
        for (auto& part : one) p.push_back({part.mesh, xf(Vector3(x, 0, 0))});
    }
    p.push_back({meshes::Box(Vector3(1.55f, 0.1f, 1.5f), k.trim), xf(Vector3(0, -0.05f, -0.2f))});
    p.push_back({meshes::Cylinder(0.06f, 3.4f, 5, kSteel), xf(Vector3(0, 1.68f, 0.2f))});
    p.push_back({Sheet(Vector3(0, 0.15f, 0.12f), Vector3(0, 3.3f, 0.12f), Vector3(0, 0.15f, -1.1f), k.detail),
                 eng::Matrix4x4(1.0f)});
    p.push_back({Sheet(Vector3(0, 0.15f, 0.28f), Vector3(0, 2.8f, 0.28f), Vector3(0, 0.0f, 0.9f), kWhite),
                 eng::Matrix4x4(1.0f)});
    return p;
}

Parts TugBoat(const SkinColors& k) {
    Parts p;
    HullShape h;
    h.beam = 1.4f, h.length = 2.4f, h.bow = 0.7f, h.deck = 0.05f, h.chine = -0.3f, h.keel = -0.55f, h.sheer = 0.2f;
    Hull(p, h, k.body, kBlack, shade(k.body, 0.6f));
    p.push_back({meshes::Box(Vector3(0.95f, 0.7f, 0.95f), kWhite), xf(Vector3(0, 0.42f, -0.2f))});
    p.push_back({meshes::Box(Vector3(1.0f, 0.1f, 1.0f), k.trim), xf(Vector3(0, 0.82f, -0.2f))});
    p.push_back({meshes::Box(Vector3(0.8f, 0.2f, 0.04f), kGlass), xf(Vector3(0, 0.55f, 0.28f))});
    p.push_back({meshes::Cylinder(0.2f, 0.8f, 8, k.detail), xf(Vector3(0, 1.0f, -0.85f))});
    p.push_back({meshes::Cylinder(0.22f, 0.12f, 8, kBlack), xf(Vector3(0, 1.42f, -0.85f))});
    for (float x : {-0.72f, 0.72f})
        p.push_back({meshes::Cylinder(0.18f, 0.12f, 8, kBlack), xf(Vector3(x, -0.05f, 0.3f), Vector3(0, 0, 90))});
    return p;
}

// A rubber duck with an outboard clamped to its tail.
Parts Duck(const SkinColors& k) {
    Parts p;
    p.push_back(
        {meshes::Sphere(0.75f, 1, k.body), xf(Vector3(0, -0.1f, -0.15f), Vector3(0), Vector3(1.0f, 0.7f, 1.45f))});
    p.push_back({meshes::Sphere(0.45f, 1, k.body), xf(Vector3(0, 0.62f, 0.55f))});
    // The scale acts before the turn, in the cone's own axes. Its x stays sideways, so 1.3 widens
    // the beak; its z ends up vertical after the 90 degree pitch, so 0.55 flattens it.
    p.push_back({meshes::Cone(0.2f, 0.45f, 6, k.trim),
                 xf(Vector3(0, 0.55f, 1.05f), Vector3(90, 0, 0), Vector3(1.3f, 1.0f, 0.55f))});
    for (float x : {-0.2f, 0.2f}) p.push_back({meshes::Sphere(0.07f, 0, kBlack), xf(Vector3(x, 0.75f, 0.9f))});
    p.push_back({meshes::Cone(0.3f, 0.5f, 5, k.body), xf(Vector3(0, 0.25f, -1.15f), Vector3(-120, 0, 0))});
    for (float x : {-0.55f, 0.55f})
        p.push_back(
            {meshes::Sphere(0.35f, 0, k.detail), xf(Vector3(x, 0.05f, -0.2f), Vector3(0), Vector3(0.35f, 0.7f, 1.4f))});
    // No hull is drawn from this shape. It only tells Outboard where the tail is: half of 2.3 puts
    // the mounting point at z = -1.15.
    HullShape tail;
    tail.length = 2.3f, tail.deck = 0.05f;
    Outboard(p, tail, kBlack, 0.9f);
    return p;
}

// A bathtub bolted onto a small planing hull.
Parts Bathtub(const SkinColors& k) {
    Parts p;
    HullShape h;
    // The deck is low to carry the tub: that box is 0.4 high around y = -0.1, so its floor is at
    // -0.3, exactly deck height. Change one and the other has to follow.
    h.beam = 1.3f, h.length = 2.6f, h.bow = 0.8f, h.deck = -0.3f, h.chine = -0.45f, h.keel = -0.6f, h.sheer = 0.1f;
    Hull(p, h, k.trim, k.trim, kWhite);
    p.push_back({meshes::Box(Vector3(1.15f, 0.4f, 2.0f), k.body), xf(Vector3(0, -0.1f, -0.2f))});
    p.push_back({meshes::Box(Vector3(1.25f, 0.1f, 2.1f), kWhite), xf(Vector3(0, 0.1f, -0.2f))});
    p.push_back({meshes::Box(Vector3(0.95f, 0.05f, 1.8f), kGlass), xf(Vector3(0, 0.12f, -0.2f))});
    for (float x : {-0.45f, 0.45f})
        for (float z : {-0.95f, 0.6f})
            p.push_back({meshes::Sphere(0.12f, 0, k.trim), xf(Vector3(x * 1.15f, -0.3f, z))});
    p.push_back({meshes::Cylinder(0.05f, 0.5f, 5, kSteel), xf(Vector3(0, 0.35f, 0.75f))});
    p.push_back({meshes::Cylinder(0.04f, 0.35f, 5, kSteel), alongZ(Vector3(0, 0.58f, 0.6f))});
    // Foam bubbles on an oval, 1.3 radians apart. The fifth stands at 4 * 1.3 = 5.2, short of a
    // full turn of about 6.28, so it does not come round to the first. The size cycles through
    // 0.12, 0.15 and 0.18, uneven without random numbers.
    for (int i = 0; i < 5; ++i) {
        float a = static_cast<float>(i) * 1.3f;
        p.push_back({meshes::Sphere(0.12f + 0.03f * static_cast<float>(i % 3), 0, kWhite),
                     xf(Vector3(std::sin(a) * 0.35f, 0.2f, std::cos(a) * 0.6f - 0.2f))});
    }
    p.push_back({meshes::Sphere(0.14f, 0, k.detail), xf(Vector3(0.25f, 0.3f, 0.35f))});
    Outboard(p, h, k.detail);
    return p;
}

Parts PirateShip(const SkinColors& k) {
    Parts p;
    HullShape h;
    h.beam = 1.3f, h.length = 2.5f, h.bow = 0.9f, h.deck = 0.1f, h.chine = -0.25f, h.keel = -0.6f, h.sheer = 0.3f;
    Hull(p, h, k.body, shade(k.body, 0.8f), shade(k.body, 0.6f));
    p.push_back({meshes::Box(Vector3(1.32f, 0.45f, 0.7f), k.body), xf(Vector3(0, 0.3f, -0.9f))});
    RubRail(p, h, k.trim);
    for (float z : {0.45f, -0.35f}) {
        p.push_back({meshes::Cylinder(0.07f, 2.8f, 5, shade(k.body, 0.7f)), xf(Vector3(0, 1.4f, z))});
        p.push_back({meshes::Box(Vector3(1.2f, 0.9f, 0.04f), kWhite), xf(Vector3(0, 1.5f, z + 0.08f))});
        p.push_back({meshes::Box(Vector3(1.0f, 0.6f, 0.04f), kWhite), xf(Vector3(0, 2.3f, z + 0.08f))});
    }
    p.push_back({Sheet(Vector3(0, 2.7f, 0.45f), Vector3(0, 3.1f, 0.45f), Vector3(0, 2.9f, -0.15f), k.detail),
                 eng::Matrix4x4(1.0f)});
    return p;
}

// An inflatable banana towed behind nothing: it got its own outboard.
Parts BananaBoat(const SkinColors& k) {
    Parts p;
    const int segments = 6;
    for (int i = 0; i < segments; ++i) {
        // t runs from -0.5 at the stern to 0.5 at the bow; the division needs at least two
        // segments. Height grows with t squared, so both ends rise, to -0.2 + 0.25 * 1.2 = 0.1.
        // The pitch is -27.5 degrees at the bow and 27.5 at the stern, so the segments follow that
        // curve. They are 2.5 / 5 = 0.5 apart, equal to their length; changing the count opens
        // gaps or overlaps them.
        float t = static_cast<float>(i) / static_cast<float>(segments - 1) - 0.5f;  // -0.5 .. 0.5
        float z = t * 2.5f;
        float y = -0.2f + t * t * 1.2f;
        float pitch = -t * 55.0f;
        float r = 0.42f - std::abs(t) * 0.3f;
        p.push_back({meshes::Cylinder(r, 0.5f, 8, k.body), xf(Vector3(0, y, z), Vector3(90.0f + pitch, 0, 0))});
    }
    p.push_back({meshes::Cylinder(0.08f, 0.25f, 5, k.trim), xf(Vector3(0, 0.15f, 1.35f), Vector3(40, 0, 0))});
    for (float z : {-0.5f, 0.2f})
        p.push_back({meshes::Box(Vector3(0.35f, 0.18f, 0.35f), k.detail), xf(Vector3(0, 0.22f, z))});
    for (float x : {-0.5f, 0.5f})
        p.push_back({meshes::Cylinder(0.14f, 1.6f, 6, k.detail), alongZ(Vector3(x, -0.32f, -0.1f))});
    HullShape tail;
    tail.length = 2.6f, tail.deck = 0.1f;
    Outboard(p, tail, kBlack, 0.8f);
    return p;
}

Parts Submarine(const SkinColors& k) {
    Parts p;
    p.push_back({meshes::Cylinder(0.5f, 1.8f, 10, k.body), alongZ(Vector3(0, -0.15f, 0))});
    p.push_back({meshes::Cone(0.5f, 0.75f, 10, k.body), alongZ(Vector3(0, -0.15f, 1.27f))});
    p.push_back({meshes::Sphere(0.5f, 1, k.body), xf(Vector3(0, -0.15f, -0.9f), Vector3(0), Vector3(1, 1, 0.8f))});
    p.push_back({meshes::Box(Vector3(0.4f, 0.5f, 0.7f), k.trim), xf(Vector3(0, 0.5f, 0.05f))});
    p.push_back({meshes::Cylinder(0.04f, 0.6f, 5, kSteel), xf(Vector3(0, 0.95f, 0.2f))});
    p.push_back({meshes::Box(Vector3(0.2f, 0.06f, 0.06f), kSteel), xf(Vector3(0, 1.25f, 0.27f))});
    // The portholes sit on the skin. At y = 0, which is 0.15 above the hull's axis, a circle of
    // radius 0.5 reaches sqrt(0.25 - 0.0225) = 0.477 to each side, and 0.28 * 1.7 = 0.476 puts the
    // discs there.
    for (float x : {-0.28f, 0.28f})
        p.push_back({meshes::Cylinder(0.1f, 0.04f, 8, kGlass), xf(Vector3(x * 1.7f, 0.0f, 0.5f), Vector3(0, 0, 90))});
    p.push_back({meshes::Box(Vector3(0.9f, 0.05f, 0.2f), k.detail), xf(Vector3(0, -0.15f, -1.35f))});
    p.push_back({meshes::Box(Vector3(0.05f, 0.6f, 0.2f), k.detail), xf(Vector3(0, -0.15f, -1.35f))});
    // the screw behind the tail
    for (float a : {0.0f, 60.0f, 120.0f})
        p.push_back(
            {meshes::Box(Vector3(0.5f, 0.08f, 0.03f), kSteel), xf(Vector3(0, -0.15f, -1.5f), Vector3(0, 0, a))});
    return p;
}

Parts Hovercraft(const SkinColors& k) {
    Parts p;
    // the skirt, shaped like a hull so the craft still points where it goes
    HullShape skirt;
    skirt.beam = 1.45f, skirt.length = 2.6f, skirt.bow = 0.9f, skirt.deck = -0.18f, skirt.chine = -0.45f,
    skirt.keel = -0.55f, skirt.sheer = 0.0f;
    Hull(p, skirt, kBlack, kBlack, kBlack);
    p.push_back({meshes::Box(Vector3(1.2f, 0.3f, 1.7f), k.body), xf(Vector3(0, -0.05f, -0.1f))});
    p.push_back({meshes::Box(Vector3(0.8f, 0.45f, 0.8f), kGlass), xf(Vector3(0, 0.3f, 0.35f))});
    p.push_back({meshes::Box(Vector3(0.85f, 0.08f, 0.85f), k.trim), xf(Vector3(0, 0.56f, 0.35f))});
    p.push_back({meshes::Cylinder(0.45f, 0.25f, 10, k.trim), xf(Vector3(0, 0.55f, -0.8f), Vector3(90, 0, 0))});
    p.push_back({meshes::Box(Vector3(0.06f, 0.75f, 0.3f), k.detail), xf(Vector3(0.22f, 0.5f, -1.05f))});
    p.push_back({meshes::Box(Vector3(0.06f, 0.75f, 0.3f), k.detail), xf(Vector3(-0.22f, 0.5f, -1.05f))});
    return p;
}

// Used for a kind that kKinds does not list. It stays out of the table, so IsSkinModelKind still
// says no to such a name.
Parts PlainHull(const SkinColors& k) {
    Parts p;
    HullShape h;
    Hull(p, h, k.body, k.trim, kWhite);
    Outboard(p, h, k.detail);
    return p;
}

using Builder = Parts (*)(const SkinColors&);
struct Kind {
    const char* name;
    Builder build;
};
// SkinModelKinds, IsSkinModelKind and BuildSkinModel all work from this table, so a new boat needs
// only its function and a row here. Names are matched exactly, letter case included, and the first
// match wins, so they must be unique.
const Kind kKinds[] = {
    {"snowmobile", SnowMobile}, {"speedboat", SpeedBoat},   {"jetski", JetSki},       {"sailingboat", SailingBoat},
    {"catamaran", Catamaran},   {"tugboat", TugBoat},       {"duck", Duck},           {"bathtub", Bathtub},
    {"pirateship", PirateShip}, {"bananaboat", BananaBoat}, {"submarine", Submarine}, {"hovercraft", Hovercraft},
};

}  // namespace

// The list is made on the first call and kept for the rest of the program, so the returned
// reference stays valid. Names come in table order.
const std::vector<std::string>& SkinModelKinds() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> v;
        for (const Kind& k : kKinds) v.emplace_back(k.name);
        return v;
    }();
    return names;
}

bool IsSkinModelKind(const std::string& kind) {
    const auto& all = SkinModelKinds();
    return std::find(all.begin(), all.end(), kind) != all.end();
}

// Builds the model anew on each call. The mesh name uses the kind as asked for, so an unknown kind
// such as "raft" yields a plain hull named Boat_raft.
eng::MeshPtr BuildSkinModel(const std::string& kind, const SkinColors& colors) {
    Parts parts;
    bool found = false;
    for (const Kind& k : kKinds)
        if (kind == k.name) {
            parts = k.build(colors);
            found = true;
            break;
        }
    if (!found) parts = PlainHull(colors);
    eng::MeshPtr mesh = meshes::MergeFlat(parts);
    mesh->name = "Boat_" + kind;
    ++mesh->version;
    return mesh;
}

// The first pass finds each triangle's owner and counts corners, the second copies triangles into
// pieces of known size. Entry i of the result belongs to centres[i]. Indices must point into
// positions, and colours, if there are any, must match positions one to one; neither is checked.
std::vector<eng::MeshPtr> BreakSkinModel(const eng::MeshData& model, const std::vector<Vector3>& centres) {
    std::vector<eng::MeshPtr> pieces;
    for (size_t i = 0; i < centres.size(); ++i) {
        pieces.push_back(std::make_shared<eng::MeshData>());
        pieces.back()->name = model.name + "_piece" + std::to_string(i);
    }
    // Must come before the search, which reads centres[0].
    if (centres.empty()) return pieces;
    // Which piece each triangle goes to, first, so that every piece is sized once.
    std::vector<size_t> owner;
    owner.reserve(model.indices.size() / 3);
    std::vector<size_t> corners(centres.size(), 0);
    // Testing t + 2 skips an incomplete last triangle and, unlike size() - 2, cannot wrap round
    // for an empty model.
    for (size_t t = 0; t + 2 < model.indices.size(); t += 3) {
        const Vector3 mid = (model.positions[model.indices[t]] + model.positions[model.indices[t + 1]] +
                             model.positions[model.indices[t + 2]]) /
                            3.0f;
        // A later centre wins only if it is strictly nearer, so on a tie the lower index keeps the
        // triangle. With centres at z = -1 and z = 1, a triangle whose middle is at z = 0 goes to
        // piece 0.
        size_t best = 0;
        float bestDistance = glm::distance(mid, centres[0]);
        for (size_t c = 1; c < centres.size(); ++c)
            if (float d = glm::distance(mid, centres[c]); d < bestDistance) {
                best = c;
                bestDistance = d;
            }
        owner.push_back(best);
        corners[best] += 3;
    }
    for (size_t i = 0; i < pieces.size(); ++i) {
        eng::MeshData& piece = *pieces[i];
        piece.indices.reserve(corners[i]);
        piece.positions.reserve(corners[i]);
        piece.normals.reserve(corners[i]);
        piece.colors.reserve(corners[i]);
        piece.uv.reserve(corners[i]);
    }
    for (size_t t = 0; t + 2 < model.indices.size(); t += 3) {
        const uint32_t idx[3] = {model.indices[t], model.indices[t + 1], model.indices[t + 2]};
        const size_t best = owner[t / 3];
        // Faceted as the triangle goes in: each corner is the piece's own, with the face normal
        // FlatShade would give it.
        eng::MeshData& piece = *pieces[best];
        Vector3 corner[3];
        // Corners are stored relative to the piece's centre, so a piece placed at that centre
        // fills the spot it had in the model.
        for (int j = 0; j < 3; ++j) corner[j] = model.positions[idx[j]] - centres[best];
        Vector3 normal = glm::cross(corner[1] - corner[0], corner[2] - corner[0]);
        const float length = glm::length(normal);
        // A triangle with no area has a zero cross product, and dividing by its length would give
        // invalid numbers. It gets an upward normal instead and stays in the piece.
        normal = length > 1e-12f ? normal / length : Vector3(0, 1, 0);
        for (int j = 0; j < 3; ++j) {
            piece.indices.push_back(static_cast<uint32_t>(piece.positions.size()));
            piece.positions.push_back(corner[j]);
            piece.normals.push_back(normal);
            piece.colors.push_back(model.colors.empty() ? Vector4(1.0f) : model.colors[idx[j]]);
            piece.uv.push_back(eng::Vector2(0.0f));
        }
    }
    // Flat shaded, then marked edited.
    for (auto& piece : pieces) piece->version = 2;
    return pieces;
}

}  // namespace content
