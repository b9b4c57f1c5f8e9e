/*
 * Builds the shared templates of ramps, obstacles and the coin, and turns the "items" section of
 * the level data into places and styles for them. BuildItemTemplates has to run first, because
 * DecoratePiece and StyleLevelObstacles read the ItemTemplates it returns. LoadItemLayout needs no
 * engine and gives plain structs: its entries per piece are meant for DecoratePiece, its words per
 * level for StyleLevelObstacles. Colliders get their sizes apart from the looks, so obstacles
 * collide alike whether or not their meshes are built. The material and the coin meshes live in
 * function statics and are shared by all that is built here.
 */
#include "content/world/ItemContent.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <set>

#include "content/BuildKit.h"
#include "content/DataFiles.h"
#include "content/Tuning.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshTools.h"
#include "game/presentation/GameEffect.h"
#include "game/world/Item.h"
#include "game/world/JumpRamp.h"
#include "game/world/LevelData.h"
#include "game/world/Obstacle.h"
#include "game/world/TrackPiece.h"

namespace content {
namespace {

// The keys a level's style may use. They have to agree with the keys put into styleMeshes and
// styleTemplates and with the fill calls in StyleLevelObstacles; a name added only here would be
// accepted and then do nothing.
const std::set<std::string> kStyledEntries{"barrel", "bigBouy", "pole", "net", "smallBouy1", "smallBouy2"};

Vector4 rgba(float r, float g, float b) { return {r, g, b, 1.0f}; }

// Made on the first call and handed out again after that, so a change to this material shows on
// the ramps, obstacles and coins alike.
eng::MaterialPtr standardMaterial() {
    static eng::MaterialPtr m;
    if (!m) m = eng::Material::Create("Standard", "ItemsStandard");
    return m;
}

// A plank sloping up towards +z; the object sits at the plank's middle so that a boat touching
// it is still behind the ramp's own z (the boats only take the ramp's push before that).
JumpRamp* buildRamp(eng::Engine& e, const char* name, float length, float width, float pitch, int layer,
                    const Vector4& color) {
    GameObject* g = e.CreateTemplate(name);
    g->layer = layer;
    // The slope lives in the meshes: the placeholder gives the ramp its own (level) rotation.
    const eng::Matrix4x4 tilt = glm::rotate(eng::Matrix4x4(1.0f), glm::radians(-pitch), Vector3(1, 0, 0));
    // A negative angle about x lifts the +z end, so the plank's foot is at -z, where the boats
    // come from.
    std::vector<meshes::Part> parts;
    parts.push_back({meshes::Box(Vector3(width, 0.3f, length), color), tilt});
    // Multiplying as tilt * At moves a rail to the plank's edge first and tilts it afterwards,
    // which keeps it flush with the plank; the other order would shift it straight up and sideways
    // from the slope.
    for (float x : {-width * 0.5f, width * 0.5f})
        parts.push_back(
            {meshes::Box(Vector3(0.2f, 0.5f, length), rgba(0.95f, 0.95f, 0.95f)), tilt * At(Vector3(x, 0.2f, 0.0f))});
    Show(g, meshes::Merge(parts), standardMaterial(), false);
    // The collider gets a plank of its own without the edge rails. The tilt is written into its
    // vertices because the object itself stays level.
    MeshPtr plank = meshes::Box(Vector3(width, 0.3f, length), color);
    meshes::Transform(*plank, tilt);
    g->AddComponent<eng::MeshCollider>()->sharedMesh = plank;
    auto* ramp = g->AddComponent<JumpRamp>();
    // The ramp's own rotation is level, so a child holds the slope: its +z axis points up along
    // the plank.
    GameObject* dir = e.CreateTemplate("Direction", g->transform());
    dir->transform()->SetLocalRotation(eng::Euler(-pitch, 0.0f, 0.0f));
    ramp->direction = dir->transform();
    GameObject* end = e.CreateTemplate("EndPoint", g->transform());
    // This point lies at the object's own height, not on the raised edge. For the big ramp it is
    // at z = 4.5, a little past the tilted edge at 4.5 * cos 22, about 4.2.
    end->transform()->SetLocalPosition(Vector3(0.0f, 0.0f, length * 0.5f));
    ramp->endPoint = end->transform();
    // The arrows painted on the plank.
    for (int i = 0; i < 3; ++i) {
        GameObject* a = e.CreateTemplate("Arrow", g->transform());
        // For a length of 7 the arrows lie at z = -2.1, 0 and 2.1 on the plank before the tilt.
        // The height of 0.17 clears the plank's half thickness of 0.15, so they do not sink into
        // it.
        a->transform()->SetLocalPosition(
            tilt * eng::Vector4(0.0f, 0.17f, -length * 0.3f + static_cast<float>(i) * length * 0.3f, 1.0f));
        ramp->arrows.push_back(Show(a, meshes::Cone(0.5f, 0.9f, 3, rgba(1.0f, 1.0f, 1.0f)), standardMaterial(), false));
        // Turning by 90 degrees lays the cone's tip towards +z; taking the pitch off again raises
        // it to the slope, so a pitch of 16 gives 74.
        a->transform()->SetLocalRotation(eng::Euler(90.0f - pitch, 0.0f, 0.0f));
        // flat, painted on the plank: a full cone would poke out under the plank's edge
        a->transform()->SetLocalScale(Vector3(1.0f, 1.0f, 0.12f));
    }
    ramp->arrowColor = Vector4(1.0f, 0.85f, 0.2f, 1.0f);
    return ramp;
}

// The two hoops are 0.03 wider than the body, so their faces never coincide with its sides, and
// they sit 0.4 above and below its middle at y = 0.3.
MeshPtr barrelMesh(const Vector4& body) {
    return meshes::Merge({{meshes::Cylinder(0.6f, 1.4f, 8, body), At(Vector3(0, 0.3f, 0))},
                          {meshes::Cylinder(0.63f, 0.14f, 8, rgba(0.25f, 0.22f, 0.2f)), At(Vector3(0, 0.7f, 0))},
                          {meshes::Cylinder(0.63f, 0.14f, 8, rgba(0.25f, 0.22f, 0.2f)), At(Vector3(0, -0.1f, 0))}});
}
MeshPtr bigBouyMesh(const Vector4& body, const Vector4& top) {
    return meshes::Merge({{meshes::Sphere(1.0f, 1, body), At(Vector3(0, 0.3f, 0))},
                          {meshes::Cone(0.5f, 1.6f, 6, top), At(Vector3(0, 1.8f, 0))}});
}
// Four segments one unit apart, starting with `a` at the bottom and alternating, so the top one
// has colour `b`.
MeshPtr poleMesh(const Vector4& a, const Vector4& b) {
    std::vector<meshes::Part> parts;
    for (int i = 0; i < 4; ++i)
        parts.push_back(
            {meshes::Cylinder(0.35f, 1.0f, 6, (i % 2) ? b : a), At(Vector3(0.0f, static_cast<float>(i), 0.0f))});
    return meshes::Merge(parts);
}
MeshPtr smallBouyMesh(bool triangle, const Vector4& body) {
    if (triangle)
        return meshes::Merge(
            {{meshes::Cone(0.6f, 1.3f, 3, body), At(Vector3(0.0f, 0.3f, 0.0f))},
             {meshes::Cylinder(0.62f, 0.2f, 8, rgba(0.95f, 0.95f, 0.95f)), At(Vector3(0.0f, -0.1f, 0.0f))}});
    return meshes::Merge({{meshes::Sphere(0.6f, 1, body), At(Vector3(0.0f))},
                          {meshes::Cone(0.35f, 0.9f, 5, rgba(0.95f, 0.95f, 0.95f)), At(Vector3(0, 0.8f, 0))}});
}

// T has to be Obstacle or a class derived from it, since type, rend and filter are set through it.
// The collider is chosen by `type` alone and never measured from the mesh, so an empty mesh leaves
// the collisions as they are.
template <class T = Obstacle>
T* buildObstacle(eng::Engine& e, const char* name, Obstacle::Type type, MeshPtr mesh, int layer) {
    GameObject* g = e.CreateTemplate(name);
    g->tag = "Obstacle";
    g->layer = layer;
    auto* o = g->AddComponent<T>();
    o->type = type;
    switch (type) {
        case Obstacle::Type::Pole: {
            auto* c = g->AddComponent<eng::CapsuleCollider>();
            c->radius = 0.35f;
            c->height = 5.0f;
            // The middle of the four segments poleMesh stacks at y = 0 to 3.
            c->center = Vector3(0.0f, 1.5f, 0.0f);
            break;
        }
        case Obstacle::Type::Net: {
            auto* c = g->AddComponent<eng::BoxCollider>();
            // At 0.3 the box is thicker than the 0.1 of the drawn net. It reaches from y = -0.5 to
            // 1.9, so it starts below the water line.
            c->size = Vector3(3.0f, 2.4f, 0.3f);
            c->center = Vector3(0.0f, 0.7f, 0.0f);
            break;
        }
        case Obstacle::Type::Barrel: {
            auto* c = g->AddComponent<eng::CapsuleCollider>();
            c->radius = 0.6f;
            c->height = 1.6f;
            c->center = Vector3(0.0f, 0.3f, 0.0f);
            break;
        }
        // Kinds without a case of their own land here, the small buoys among them; only BigBouy
        // gets the larger radius.
        default: {
            auto* c = g->AddComponent<eng::SphereCollider>();
            c->radius = type == Obstacle::Type::BigBouy ? 1.0f : 0.6f;
            break;
        }
    }
    // Show comes before the next line because the filter is looked up on the object it has just
    // dressed.
    o->rend = Show(g, std::move(mesh), standardMaterial(), false);
    o->filter = g->GetComponent<eng::MeshFilter>();
    return o;
}

}  // namespace

// The order inside counts: styleTemplates points at obstacles made further up, and MakeCoin copies
// coinCollectEffect out of `t`, so both have to be set by then. Layers 8 and 11 stand in where the
// tuning gives none.
ItemTemplates BuildItemTemplates(eng::Engine& e, const Tuning& tuning) {
    ItemTemplates t;
    const int track = LayerOr(tuning, "Track", 8), obstacle = LayerOr(tuning, "Obstacle", 11);
    // From foot to top the small ramp climbs 7 * sin 16, about 1.9, and the big one 9 * sin 22,
    // about 3.4.
    t.smallRamp = buildRamp(e, "SmallRamp", 7.0f, 4.0f, 16.0f, track, rgba(0.85f, 0.55f, 0.25f));
    t.bigRamp = buildRamp(e, "BigRamp", 9.0f, 5.0f, 22.0f, track, rgba(0.75f, 0.35f, 0.2f));

    // The obstacles' looks only show (their colliders are their own): a run that never draws
    // leaves them unbuilt. The ramps' looks are built always; their size is read from them.
    const bool drawn = LooksDrawn(e);
    // One empty mesh serves all the obstacles and styles, so their mesh pointers are set even when
    // nothing is drawn.
    const MeshPtr unbuilt = std::make_shared<eng::MeshData>();
    // Takes a function rather than a mesh, so that the building itself is skipped, not just its
    // result.
    auto look = [&](auto build) { return drawn ? build() : unbuilt; };

    using T = Obstacle::Type;
    t.barrel =
        buildObstacle(e, "Barrel", T::Barrel, look([] { return barrelMesh(rgba(0.86f, 0.33f, 0.16f)); }), obstacle);
    t.bigBouy =
        buildObstacle(e, "BigBouy", T::BigBouy,
                      look([] { return bigBouyMesh(rgba(0.95f, 0.8f, 0.15f), rgba(0.9f, 0.2f, 0.15f)); }), obstacle);
    t.pole =
        buildObstacle(e, "Pole", T::Pole,
                      look([] { return poleMesh(rgba(0.85f, 0.15f, 0.15f), rgba(0.95f, 0.95f, 0.95f)); }), obstacle);
    t.net =
        buildObstacle(e, "Net", T::Net,
                      look([] { return meshes::Box(Vector3(3.0f, 1.8f, 0.1f), rgba(0.3f, 0.3f, 0.35f)); }), obstacle);
    t.smallTriangleBouy = buildObstacle(e, "SmallTriangleBouy", T::SmallTriangleBouy,
                                        look([] { return smallBouyMesh(true, rgba(0.2f, 0.75f, 0.3f)); }), obstacle);

    // A floating barrel that can be knocked about: a body held on the water until thrown.
    t.throwableBarrel = buildObstacle<ThrowableObstacle>(
        e, "ThrowableBarrel", T::Barrel, look([] { return barrelMesh(rgba(0.2f, 0.45f, 0.8f)); }), obstacle);
    auto* rb = t.throwableBarrel->gameObject()->AddComponent<eng::Rigidbody>();
    rb->mass = 40.0f;
    // With the height and two rotations frozen, a push can slide the barrel over the water and
    // spin it about its upright axis, but it neither sinks nor tips over.
    rb->constraints = eng::RigidbodyConstraints::FreezePositionY | eng::RigidbodyConstraints::FreezeRotationX |
                      eng::RigidbodyConstraints::FreezeRotationZ;
    t.throwableBarrel->body = rb;

    // The looks the levels can give their obstacles instead of the built-in ones.
    t.styleMeshes["barrel"] = look([] { return barrelMesh(rgba(0.45f, 0.3f, 0.18f)); });
    t.styleMeshes["bigBouy"] = look([] { return bigBouyMesh(rgba(0.9f, 0.35f, 0.1f), rgba(0.95f, 0.95f, 0.95f)); });
    t.styleMeshes["pole"] = look([] { return poleMesh(rgba(0.2f, 0.3f, 0.6f), rgba(0.95f, 0.85f, 0.2f)); });
    t.styleMeshes["net"] = look([] { return meshes::Box(Vector3(3.0f, 1.8f, 0.1f), rgba(0.55f, 0.45f, 0.3f)); });
    t.styleMeshes["smallBouy1"] = look([] { return smallBouyMesh(true, rgba(0.95f, 0.25f, 0.2f)); });
    t.styleMeshes["smallBouy2"] = look([] { return smallBouyMesh(false, rgba(0.25f, 0.7f, 0.35f)); });
    // The word "template" swaps in the barrel that can be thrown, while "mesh" only changes a
    // barrel's look.
    t.styleTemplates["barrel"] = t.throwableBarrel;
    t.styleTemplates["bigBouy"] = t.bigBouy;
    t.styleTemplates["pole"] = t.pole;
    t.styleTemplates["net"] = t.net;
    t.styleTemplates["smallBouy1"] = t.smallTriangleBouy;
    // Both small buoy entries lead to the triangle template, so "template" gives smallBouy2 the
    // triangle shape, whereas its "mesh" look is the round one.
    t.styleTemplates["smallBouy2"] = t.smallTriangleBouy;

    // The coin and what it leaves behind when picked up.
    GameObject* fx = e.CreateTemplate("CoinCollectEffect");
    t.coinCollectEffect = fx->AddComponent<GameEffect>();
    t.coinCollectEffect->lifetime = 0.6f;
    GameObject* holder = e.CreateTemplate("CoinTemplates");
    // Has to follow the effect above: MakeCoin takes the pointer from `t` as it stands at this
    // moment.
    t.coin = MakeCoin(e, holder, Vector3(0.0f), t);
    return t;
}

// Each call makes a new coin object, but they all share the two meshes and the collect effect in
// `t`. Without a parent the coin is created at the top level.
CurrencyItem* MakeCoin(eng::Engine& e, GameObject* parent, const Vector3& localPos, const ItemTemplates& t) {
    // Both meshes are built together on the first call, so testing `high` is enough for `low` too.
    static MeshPtr high, low;
    if (!high) {
        const Vector4 gold = rgba(1.0f, 0.8f, 0.15f);
        // A quarter turn about x stands the disc on its edge with its face along the course. The
        // inner disc is 0.16 thick against 0.12, so it stands out 0.02 on either side and its face
        // is not hidden in the rim's.
        high = meshes::Merge({{meshes::Cylinder(0.5f, 0.12f, 16, gold),
                               glm::rotate(eng::Matrix4x4(1.0f), glm::radians(90.0f), Vector3(1, 0, 0))},
                              {meshes::Cylinder(0.3f, 0.16f, 12, rgba(1.0f, 0.92f, 0.4f)),
                               glm::rotate(eng::Matrix4x4(1.0f), glm::radians(90.0f), Vector3(1, 0, 0))}});
        // Far away a coin is a few pixels: a chunky octagon with a pale face stays a round gold
        // dot there instead of a thin flickering streak.
        low = meshes::Merge({{meshes::Cylinder(0.5f, 0.22f, 8, gold),
                              glm::rotate(eng::Matrix4x4(1.0f), glm::radians(90.0f), Vector3(1, 0, 0))},
                             {meshes::Cylinder(0.32f, 0.26f, 8, rgba(1.0f, 0.92f, 0.4f)),
                              glm::rotate(eng::Matrix4x4(1.0f), glm::radians(90.0f), Vector3(1, 0, 0))}});
    }
    GameObject* g = e.CreateTemplate("Coin", parent ? parent->transform() : nullptr);
    g->transform()->SetLocalPosition(localPos);
    Show(g, high, standardMaterial(), false);  // not batched: its mesh changes with distance
    auto* coin = g->AddComponent<CurrencyItem>();
    coin->radius = 1.4f;
    coin->filter = g->GetComponent<eng::MeshFilter>();
    coin->highDetailMesh = high;
    coin->lowDetailMesh = low;
    coin->collectEffect = t.coinCollectEffect;
    return coin;
}

// Ramps become placeholders that only carry a type, while coins are built in full. Each call adds
// to the piece, so decorating the same piece twice would double everything on it. A null piece is
// ignored.
void DecoratePiece(eng::Engine& e, TrackPiece* piece, const PieceItems& items, const ItemTemplates& t) {
    if (!piece) return;
    GameObject* root = piece->gameObject();
    for (const RampPlace& r : items.ramps) {
        GameObject* g = e.CreateTemplate("RampSpawner", root->transform());
        // The height sinks the foot of the ramp below the water so that a boat can run onto it:
        // for the small one 0.35 - 3.5 * sin 16 is about -0.6, for the big one 0.7 - 4.5 * sin 22
        // about -1.0.
        g->transform()->SetLocalPosition(Vector3(r.x, r.type == 1 ? 0.7f : 0.35f, r.z));
        g->transform()->SetLocalScale(Vector3(r.scaleX, 1.0f, r.scaleZ));
        // The cast relies on the numbers LoadItemLayout stores (0, 1, 2) being the values of
        // RampSpawner::Type.
        g->AddComponent<RampSpawner>()->type = static_cast<RampSpawner::Type>(r.type);
    }
    for (size_t i = 0; i < items.coins.size(); ++i) {
        const CoinLine& line = items.coins[i];
        GameObject* group = e.CreateTemplate("CoinSpawner", root->transform());
        group->AddComponent<CoinSpawner>();
        // With the defaults (z 4, step 3, count 5) the coins stand at z = 4, 7, 10, 13 and 16. A
        // count of 0 leaves an empty group.
        for (int c = 0; c < line.count; ++c)
            MakeCoin(e, group, Vector3(line.x, line.y, line.z + line.step * static_cast<float>(c)), t);
    }
}

void StyleLevelObstacles(LevelData& level, const ObstacleStyle& style, const ItemTemplates& t) {
    using RT = LevelData::ObstacleData::ReplaceType;
    auto fill = [&](const char* entry, LevelData::ObstacleData& out) {
        // The reset comes first, so an entry that is missing or says "keep" ends up plain even if
        // the level was styled before.
        out = {};
        auto it = style.byEntry.find(entry);
        if (it == style.byEntry.end() || it->second == "keep") return;
        if (it->second == "mesh") {
            out.replaceType = RT::Mesh;
            if (auto m = t.styleMeshes.find(entry); m != t.styleMeshes.end()) out.mesh = m->second;
        } else if (it->second == "template") {
            out.replaceType = RT::Template;
            if (auto o = t.styleTemplates.find(entry); o != t.styleTemplates.end()) out.template_ = o->second;
        }
    };
    fill("barrel", level.obstacles.barrel);
    fill("bigBouy", level.obstacles.bigBouy);
    fill("pole", level.obstacles.pole);
    fill("net", level.obstacles.net);
    fill("smallBouy1", level.obstacles.smallBouy1);
    fill("smallBouy2", level.obstacles.smallBouy2);
}

// A file that cannot be loaded, or one without an "items" object, gives an empty layout. Faults
// further in stay local: a bad piece is left out and the rest is still read.
ItemLayout LoadItemLayout(const std::string& fileName) {
    ItemLayout layout;
    auto doc = LoadDataFile(fileName);
    if (!doc) return layout;
    const DataReader read(fileName);
    const nlohmann::json* items = read.Object(*doc, "", "items", false);
    if (!items) return layout;
    // Ramps and coins stay on the track of their piece (28 long, the track 14 wide); a ramp much
    // shorter than this stops the boats dead, a much steeper one throws them off the course.
    if (const nlohmann::json* pieces = read.Object(*items, "items.", "pieces", false))
        for (auto& [name, spec] : pieces->items()) {
            const std::string path = "items.pieces." + name + ".";
            if (!spec.is_object()) {
                // The piece gets no entry in the layout at all, so whoever looks it up by name
                // finds nothing to place.
                read.Fault("items.pieces." + name, "must be an object", "no items on it");
                continue;
            }
            PieceItems p;
            if (const nlohmann::json* ramps = read.List(spec, path, "ramps", false))
                for (const DataReader::Entry& entry : read.Entries(*ramps, path + "ramps", "no ramp in its place")) {
                    const nlohmann::json& r = *entry.value;
                    const std::string& at = entry.path;
                    RampPlace place;
                    std::string type = "Small";
                    read.Choice(r, at, "type", {"Small", "Big", "Long"}, type);
                    // The words turn into the numbers DecoratePiece casts back; whatever is
                    // neither Big nor Long counts as small.
                    place.type = type == "Big" ? 1 : type == "Long" ? 2 : 0;
                    read.Number(r, at, "x", -6.0f, 6.0f, place.x);
                    read.Number(r, at, "z", 0.0f, 28.0f, place.z);
                    read.Number(r, at, "scaleX", 0.25f, 4.0f, place.scaleX);
                    read.Number(r, at, "scaleZ", 0.5f, 3.0f, place.scaleZ);
                    p.ramps.push_back(place);
                }
            if (const nlohmann::json* coins = read.List(spec, path, "coins", false))
                for (const DataReader::Entry& entry : read.Entries(*coins, path + "coins", "no coins in its place")) {
                    const nlohmann::json& c = *entry.value;
                    const std::string& at = entry.path;
                    CoinLine line;
                    // At 6.5 a coin of radius 0.5 just touches the edge of the track at 7.
                    read.Number(c, at, "x", -6.5f, 6.5f, line.x);
                    read.Number(c, at, "y", 0.0f, 6.0f, line.y);
                    read.Number(c, at, "z", 0.0f, 28.0f, line.z);
                    read.Number(c, at, "step", 0.5f, 10.0f, line.step);
                    read.Integer(c, at, "count", 0, 20, line.count);
                    p.coins.push_back(line);
                }
            layout.pieces[name] = std::move(p);
        }
    if (const nlohmann::json* styles = read.List(*items, "items.", "obstacleStyles", false))
        for (size_t i = 0; i < styles->size(); ++i) {
            const std::string at = "items.obstacleStyles[" + std::to_string(i) + "]";
            const nlohmann::json& s = (*styles)[i];
            ObstacleStyle style;
            if (!s.is_object()) read.Fault(at, "must be an object", "the level's own looks");
            else
                for (auto& [entry, word] : s.items()) {
                    if (!kStyledEntries.count(entry)) {
                        read.Fault(at + "." + entry, "is not an obstacle kind", "nothing for it");
                        continue;
                    }
                    std::string w = "keep";
                    // Only an accepted word is stored. A stored "keep" and a missing entry mean
                    // the same to StyleLevelObstacles.
                    if (read.Choice(s, at + ".", entry, {"keep", "mesh", "template"}, w)) style.byEntry[entry] = w;
                }
            // Pushed even when the entry was faulty: a style belongs to the level with the same
            // index, so leaving one out would shift all the later ones.
            layout.levels.push_back(std::move(style));
        }
    return layout;
}

}  // namespace content
