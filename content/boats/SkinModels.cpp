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
    m->positions = {a, b, c, a, c, b};
    m->colors.assign(6, color);
    m->indices = {0, 1, 2, 3, 4, 5};
    meshes::FlatShade(*m);
    return m;
}

// A hull: a box with a pointed bow (a four-sided cone laid along z).
void Hull(Parts& p, float width, float height, float length, float y, const Vector4& c, float bow = 0.9f) {
    p.push_back({meshes::Box(Vector3(width, height, length), c), xf(Vector3(0, y, -bow * 0.25f))});
    p.push_back({meshes::Cone(width * 0.72f, bow, 4, c),
                 xf(Vector3(0, y, length * 0.5f - bow * 0.25f + bow * 0.5f), Vector3(90, 0, 45), Vector3(1, 1, height / width * 1.4f))});
}

Parts SnowMobile(const SkinColors& k) {
    Parts p;
    p.push_back({meshes::Box(Vector3(0.95f, 0.45f, 1.9f), k.body), xf(Vector3(0, -0.12f, -0.1f))});
    p.push_back({meshes::Box(Vector3(0.9f, 0.35f, 0.7f), k.body), xf(Vector3(0, -0.05f, 0.95f), Vector3(-22, 0, 0))});
    p.push_back({meshes::Box(Vector3(0.55f, 0.22f, 0.95f), kBlack), xf(Vector3(0, 0.2f, -0.45f))});
    p.push_back({meshes::Box(Vector3(0.75f, 0.4f, 0.05f), kGlass), xf(Vector3(0, 0.32f, 0.45f), Vector3(-25, 0, 0))});
    p.push_back({meshes::Cylinder(0.035f, 0.9f, 5, kSteel), xf(Vector3(0, 0.35f, 0.25f), Vector3(0, 0, 90))});
    for (float x : {-0.5f, 0.5f}) {
        p.push_back({meshes::Box(Vector3(0.16f, 0.06f, 2.3f), k.trim), xf(Vector3(x, -0.52f, 0.05f))});
        p.push_back({meshes::Box(Vector3(0.16f, 0.06f, 0.4f), k.trim), xf(Vector3(x, -0.44f, 1.3f), Vector3(-35, 0, 0))});
        p.push_back({meshes::Cylinder(0.04f, 0.3f, 4, kSteel), xf(Vector3(x, -0.38f, 0.4f))});
    }
    p.push_back({meshes::Box(Vector3(0.6f, 0.12f, 0.5f), k.detail), xf(Vector3(0, 0.12f, 0.75f), Vector3(-22, 0, 0))});
    return p;
}

Parts SpeedBoat(const SkinColors& k) {
    Parts p;
    Hull(p, 1.25f, 0.55f, 2.2f, -0.25f, k.body, 1.0f);
    p.push_back({meshes::Box(Vector3(1.28f, 0.1f, 2.0f), k.trim), xf(Vector3(0, -0.08f, -0.2f))});
    p.push_back({meshes::Box(Vector3(1.0f, 0.3f, 0.06f), kGlass), xf(Vector3(0, 0.15f, 0.35f), Vector3(-30, 0, 0))});
    p.push_back({meshes::Box(Vector3(0.8f, 0.25f, 0.8f), kWhite), xf(Vector3(0, 0.1f, -0.35f))});
    p.push_back({meshes::Box(Vector3(0.35f, 0.45f, 0.35f), k.detail), xf(Vector3(0, 0.05f, -1.3f))});
    return p;
}

Parts JetSki(const SkinColors& k) {
    Parts p;
    Hull(p, 0.75f, 0.45f, 1.8f, -0.3f, k.body, 0.8f);
    p.push_back({meshes::Box(Vector3(0.5f, 0.2f, 0.9f), kBlack), xf(Vector3(0, 0.02f, -0.35f))});
    p.push_back({meshes::Box(Vector3(0.55f, 0.3f, 0.45f), k.trim), xf(Vector3(0, 0.0f, 0.45f), Vector3(-20, 0, 0))});
    p.push_back({meshes::Cylinder(0.05f, 0.4f, 5, kSteel), xf(Vector3(0, 0.25f, 0.45f), Vector3(-20, 0, 0))});
    p.push_back({meshes::Cylinder(0.035f, 0.7f, 5, kSteel), xf(Vector3(0, 0.44f, 0.5f), Vector3(0, 0, 90))});
    p.push_back({meshes::Box(Vector3(0.8f, 0.06f, 1.4f), k.detail), xf(Vector3(0, -0.2f, -0.2f))});
    return p;
}

Parts SailingBoat(const SkinColors& k) {
    Parts p;
    Hull(p, 1.1f, 0.5f, 2.3f, -0.28f, k.body, 0.9f);
    p.push_back({meshes::Box(Vector3(1.12f, 0.08f, 2.1f), k.trim), xf(Vector3(0, -0.02f, -0.2f))});
    p.push_back({meshes::Cylinder(0.06f, 3.2f, 5, kSteel), xf(Vector3(0, 1.55f, 0.3f))});
    p.push_back({meshes::Cylinder(0.04f, 1.5f, 5, kSteel), alongZ(Vector3(0, 0.35f, -0.45f))});
    p.push_back({Sheet(Vector3(0, 0.3f, 0.22f), Vector3(0, 3.0f, 0.22f), Vector3(0, 0.3f, -1.2f), k.detail), eng::Matrix4x4(1.0f)});
    p.push_back({Sheet(Vector3(0, 0.25f, 0.38f), Vector3(0, 2.6f, 0.38f), Vector3(0, 0.25f, 1.35f), kWhite), eng::Matrix4x4(1.0f)});
    return p;
}

Parts Catamaran(const SkinColors& k) {
    Parts p;
    for (float x : {-0.6f, 0.6f}) {
        p.push_back({meshes::Box(Vector3(0.4f, 0.4f, 2.3f), k.body), xf(Vector3(x, -0.3f, -0.1f))});
        p.push_back({meshes::Cone(0.28f, 0.6f, 4, k.body), xf(Vector3(x, -0.3f, 1.3f), Vector3(90, 0, 45))});
    }
    p.push_back({meshes::Box(Vector3(1.5f, 0.12f, 1.6f), k.trim), xf(Vector3(0, -0.02f, -0.2f))});
    p.push_back({meshes::Cylinder(0.06f, 3.4f, 5, kSteel), xf(Vector3(0, 1.68f, 0.2f))});
    p.push_back({Sheet(Vector3(0, 0.15f, 0.12f), Vector3(0, 3.3f, 0.12f), Vector3(0, 0.15f, -1.1f), k.detail), eng::Matrix4x4(1.0f)});
    p.push_back({Sheet(Vector3(0, 0.15f, 0.28f), Vector3(0, 2.8f, 0.28f), Vector3(0, 0.15f, 1.2f), kWhite), eng::Matrix4x4(1.0f)});
    return p;
}

Parts TugBoat(const SkinColors& k) {
    Parts p;
    Hull(p, 1.35f, 0.6f, 2.2f, -0.22f, k.body, 0.7f);
    p.push_back({meshes::Box(Vector3(1.38f, 0.12f, 2.1f), kBlack), xf(Vector3(0, 0.1f, -0.15f))});
    p.push_back({meshes::Box(Vector3(0.95f, 0.7f, 0.95f), kWhite), xf(Vector3(0, 0.5f, -0.2f))});
    p.push_back({meshes::Box(Vector3(1.0f, 0.1f, 1.0f), k.trim), xf(Vector3(0, 0.9f, -0.2f))});
    p.push_back({meshes::Box(Vector3(0.8f, 0.2f, 0.04f), kGlass), xf(Vector3(0, 0.6f, 0.28f))});
    p.push_back({meshes::Cylinder(0.2f, 0.8f, 8, k.detail), xf(Vector3(0, 1.0f, -0.85f))});
    p.push_back({meshes::Cylinder(0.22f, 0.12f, 8, kBlack), xf(Vector3(0, 1.42f, -0.85f))});
    for (float x : {-0.7f, 0.7f}) p.push_back({meshes::Cylinder(0.2f, 0.14f, 8, kBlack), xf(Vector3(x, -0.05f, 0.5f), Vector3(0, 0, 90))});
    return p;
}

Parts Duck(const SkinColors& k) {
    Parts p;
    p.push_back({meshes::Sphere(0.75f, 1, k.body), xf(Vector3(0, -0.1f, -0.15f), Vector3(0), Vector3(1.0f, 0.7f, 1.45f))});
    p.push_back({meshes::Sphere(0.45f, 1, k.body), xf(Vector3(0, 0.62f, 0.55f))});
    p.push_back({meshes::Cone(0.2f, 0.45f, 6, k.trim), xf(Vector3(0, 0.55f, 1.05f), Vector3(90, 0, 0), Vector3(1.3f, 1.0f, 0.55f))});
    for (float x : {-0.2f, 0.2f}) p.push_back({meshes::Sphere(0.07f, 0, kBlack), xf(Vector3(x, 0.75f, 0.9f))});
    p.push_back({meshes::Cone(0.3f, 0.5f, 5, k.body), xf(Vector3(0, 0.25f, -1.15f), Vector3(-120, 0, 0))});
    for (float x : {-0.55f, 0.55f})
        p.push_back({meshes::Sphere(0.35f, 0, k.detail), xf(Vector3(x, 0.05f, -0.2f), Vector3(0), Vector3(0.35f, 0.7f, 1.4f))});
    return p;
}

Parts Bathtub(const SkinColors& k) {
    Parts p;
    p.push_back({meshes::Box(Vector3(1.15f, 0.55f, 2.2f), k.body), xf(Vector3(0, -0.2f, 0))});
    p.push_back({meshes::Box(Vector3(1.25f, 0.1f, 2.3f), kWhite), xf(Vector3(0, 0.1f, 0))});
    p.push_back({meshes::Box(Vector3(0.95f, 0.05f, 2.0f), kGlass), xf(Vector3(0, 0.12f, 0))});
    for (float x : {-0.45f, 0.45f})
        for (float z : {-0.85f, 0.85f}) p.push_back({meshes::Sphere(0.12f, 0, k.trim), xf(Vector3(x, -0.5f, z))});
    p.push_back({meshes::Cylinder(0.05f, 0.5f, 5, kSteel), xf(Vector3(0, 0.35f, -1.0f))});
    p.push_back({meshes::Cylinder(0.04f, 0.35f, 5, kSteel), alongZ(Vector3(0, 0.58f, -0.85f))});
    for (int i = 0; i < 5; ++i) {
        float a = static_cast<float>(i) * 1.3f;
        p.push_back({meshes::Sphere(0.12f + 0.03f * static_cast<float>(i % 3), 0, kWhite),
                     xf(Vector3(std::sin(a) * 0.35f, 0.2f, std::cos(a) * 0.6f))});
    }
    p.push_back({meshes::Sphere(0.14f, 0, k.detail), xf(Vector3(0.25f, 0.3f, 0.55f))});
    return p;
}

Parts PirateShip(const SkinColors& k) {
    Parts p;
    Hull(p, 1.3f, 0.6f, 2.3f, -0.2f, k.body, 0.8f);
    p.push_back({meshes::Box(Vector3(1.32f, 0.45f, 0.7f), k.body), xf(Vector3(0, 0.3f, -0.95f))});
    p.push_back({meshes::Box(Vector3(1.34f, 0.08f, 2.35f), k.trim), xf(Vector3(0, 0.05f, -0.1f))});
    for (float z : {0.45f, -0.35f}) {
        p.push_back({meshes::Cylinder(0.07f, 2.8f, 5, shade(k.body, 0.7f)), xf(Vector3(0, 1.4f, z))});
        p.push_back({meshes::Box(Vector3(1.2f, 0.9f, 0.04f), kWhite), xf(Vector3(0, 1.5f, z + 0.08f))});
        p.push_back({meshes::Box(Vector3(1.0f, 0.6f, 0.04f), kWhite), xf(Vector3(0, 2.3f, z + 0.08f))});
    }
    p.push_back({Sheet(Vector3(0, 2.7f, 0.45f), Vector3(0, 3.1f, 0.45f), Vector3(0, 2.9f, -0.15f), k.detail), eng::Matrix4x4(1.0f)});
    return p;
}

Parts BananaBoat(const SkinColors& k) {
    Parts p;
    const int segments = 6;
    for (int i = 0; i < segments; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(segments - 1) - 0.5f;  // -0.5 .. 0.5
        float z = t * 2.5f;
        float y = -0.2f + t * t * 1.2f;
        float pitch = -t * 55.0f;
        float r = 0.42f - std::abs(t) * 0.3f;
        p.push_back({meshes::Cylinder(r, 0.5f, 8, k.body), xf(Vector3(0, y, z), Vector3(90.0f + pitch, 0, 0))});
    }
    p.push_back({meshes::Cylinder(0.08f, 0.25f, 5, k.trim), xf(Vector3(0, 0.15f, 1.35f), Vector3(40, 0, 0))});
    p.push_back({meshes::Cylinder(0.08f, 0.2f, 5, k.trim), xf(Vector3(0, 0.1f, -1.35f), Vector3(-40, 0, 0))});
    for (float z : {-0.5f, 0.2f}) p.push_back({meshes::Box(Vector3(0.35f, 0.18f, 0.35f), k.detail), xf(Vector3(0, 0.22f, z))});
    for (float x : {-0.5f, 0.5f}) p.push_back({meshes::Cylinder(0.14f, 1.6f, 6, k.detail), alongZ(Vector3(x, -0.32f, -0.1f))});
    return p;
}

Parts Submarine(const SkinColors& k) {
    Parts p;
    p.push_back({meshes::Cylinder(0.5f, 1.8f, 10, k.body), alongZ(Vector3(0, -0.15f, 0))});
    p.push_back({meshes::Sphere(0.5f, 1, k.body), xf(Vector3(0, -0.15f, 0.9f))});
    p.push_back({meshes::Sphere(0.5f, 1, k.body), xf(Vector3(0, -0.15f, -0.9f), Vector3(0), Vector3(1, 1, 0.8f))});
    p.push_back({meshes::Box(Vector3(0.4f, 0.5f, 0.7f), k.trim), xf(Vector3(0, 0.5f, 0.05f))});
    p.push_back({meshes::Cylinder(0.04f, 0.6f, 5, kSteel), xf(Vector3(0, 0.95f, 0.2f))});
    p.push_back({meshes::Box(Vector3(0.2f, 0.06f, 0.06f), kSteel), xf(Vector3(0, 1.25f, 0.27f))});
    for (float x : {-0.28f, 0.28f}) p.push_back({meshes::Cylinder(0.1f, 0.04f, 8, kGlass), xf(Vector3(x * 1.7f, 0.0f, 0.5f), Vector3(0, 0, 90))});
    p.push_back({meshes::Box(Vector3(0.9f, 0.05f, 0.2f), k.detail), xf(Vector3(0, -0.15f, -1.35f))});
    p.push_back({meshes::Box(Vector3(0.05f, 0.6f, 0.2f), k.detail), xf(Vector3(0, -0.15f, -1.35f))});
    return p;
}

Parts Hovercraft(const SkinColors& k) {
    Parts p;
    p.push_back({meshes::Cylinder(0.8f, 0.35f, 12, kBlack), xf(Vector3(0, -0.35f, 0), Vector3(0), Vector3(0.85f, 1.0f, 1.5f))});
    p.push_back({meshes::Box(Vector3(1.2f, 0.3f, 2.0f), k.body), xf(Vector3(0, -0.05f, 0.05f))});
    p.push_back({meshes::Box(Vector3(0.8f, 0.45f, 0.8f), kGlass), xf(Vector3(0, 0.3f, 0.35f))});
    p.push_back({meshes::Box(Vector3(0.85f, 0.08f, 0.85f), k.trim), xf(Vector3(0, 0.56f, 0.35f))});
    p.push_back({meshes::Cylinder(0.45f, 0.25f, 10, k.trim), xf(Vector3(0, 0.55f, -0.8f), Vector3(90, 0, 0))});
    p.push_back({meshes::Box(Vector3(0.06f, 0.75f, 0.3f), k.detail), xf(Vector3(0.22f, 0.5f, -1.05f))});
    p.push_back({meshes::Box(Vector3(0.06f, 0.75f, 0.3f), k.detail), xf(Vector3(-0.22f, 0.5f, -1.05f))});
    return p;
}

Parts PlainHull(const SkinColors& k) {
    Parts p;
    Hull(p, 1.1f, 0.5f, 2.2f, -0.25f, k.body, 0.9f);
    p.push_back({meshes::Box(Vector3(1.12f, 0.08f, 2.0f), k.trim), xf(Vector3(0, 0.0f, -0.2f))});
    return p;
}

using Builder = Parts (*)(const SkinColors&);
struct Kind {
    const char* name;
    Builder build;
};
const Kind kKinds[] = {
    {"snowmobile", SnowMobile}, {"speedboat", SpeedBoat},   {"jetski", JetSki},         {"sailingboat", SailingBoat},
    {"catamaran", Catamaran},   {"tugboat", TugBoat},       {"duck", Duck},             {"bathtub", Bathtub},
    {"pirateship", PirateShip}, {"bananaboat", BananaBoat}, {"submarine", Submarine},   {"hovercraft", Hovercraft},
};

}  // namespace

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
    eng::MeshPtr mesh = meshes::Merge(parts);
    meshes::FlatShade(*mesh);
    mesh->name = "Boat_" + kind;
    ++mesh->version;
    return mesh;
}

}  // namespace content
