/*
 * Assembles the race scene: the course pieces, the levels with their shores and clouds, the
 * tutorial, and the objects for sky, sun, camera and world. makeKit gathers the data, layers,
 * materials and item templates in a Kit, which the builders pass along. Pieces follow one pattern:
 * pieceRoot makes the object, addWater and sideWalls give it a surface and edges, and then comes
 * whatever stands on it. buildPieces has to run before the levels and bonus groups, which look
 * pieces up by name. BuildPieceTemplates stops after the pieces; BuildWorld goes on to the whole
 * scene and returns its root objects still switched off.
 */
#include "content/world/WorldContent.h"
#include "content/world/ItemContent.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "content/BuildKit.h"
#include "content/DataFiles.h"
#include "engine/audio/AudioListener.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/math/AnimationCurve.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshTools.h"
#include "engine/render/RenderSettings.h"
#include "game/core/FinishLine.h"
#include "game/core/GameLogic.h"
#include "game/presentation/GameCamera.h"
#include "game/progression/Var.h"
#include "game/shop/ShipSkin.h"
#include "game/ui/Tutorial.h"
#include "game/world/Background.h"
#include "game/world/Cloud.h"
#include "game/world/CurvedWorld.h"
#include "game/world/Item.h"
#include "game/world/Obstacle.h"
#include "game/world/Sunlight.h"
#include "game/world/TrackPiece.h"
#include "game/world/TrackPieceCollider.h"
#include "game/world/World.h"

namespace content {
namespace {

// Fixed here, unlike the track, ground and obstacle layers, which makeKit takes from the tuning
// where it names them.
constexpr int kWaterLayer = 4;

// Everything the builders share while one scene is made.
struct Kit {
    Kit(eng::Engine& engine, const Tuning& t, const WorldData& d) : e(engine), tuning(t), data(d) {}
    // These are references, so the engine, the tuning and the data have to outlive the Kit.
    eng::Engine& e;
    const Tuning& tuning;
    const WorldData& data;
    // Only starting values: makeKit overwrites the tile length and half width with the game's own,
    // and each layer the tuning knows.
    float tile = 28.0f;
    float halfTrack = 7.0f;
    int trackLayer = 8, groundLayer = 12, obstacleLayer = 11;
    eng::MaterialPtr standard;  // vertex-coloured low-poly
    eng::MaterialPtr water;     // replaced by each level's own
    ItemTemplates items;        // ramps, coins and the obstacle looks of the levels
    ItemLayout layout;
    // False in a run that never draws: the looks of the shores, clouds, booms, obstacles and water
    // surfaces are then left unbuilt (their colliders are not), though every scatter number is still drawn, so
    // the scenery stands where it would.
    bool drawn = true;
    eng::MeshPtr unbuilt = std::make_shared<eng::MeshData>();  // stands in for a look not built
};

Vector4 rgba(float r, float g, float b) { return {r, g, b, 1.0f}; }

// A small deterministic scatter for decorations (the game's random source is left alone).
struct Scatter {
    // The state must not be 0, because shifting and xoring 0 gives 0 for ever. The + 1 keeps a
    // seed of 0 away from that.
    uint32_t s;
    explicit Scatter(uint32_t seed) : s(seed * 2654435761u + 1u) {}
    // Only the low 24 bits are used, as many as a float holds exactly. Both ends can come up, 0 as
    // well as 1, so callers have to cope with a full 1.
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        return static_cast<float>(s & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
    }
    // Takes exactly one draw. Adding, dropping or reordering calls therefore shifts every later
    // number from the same Scatter.
    float range(float a, float b) { return a + (b - a) * next(); }
};

// --- water ------------------------------------------------------------------------------

// Crest profile along the piece: calm, a face that steepens towards the crest, a short back.
float waveProfile(float z, float faceLength) {
    // With a face length of 12 the wave starts at z = 3, peaks at 15 and is flat again at 18. To
    // meet the next piece level, the face length plus 6 has to fit in the piece. A face length of
    // 0 never reaches the division below, as start and crest then coincide.
    const float start = 3.0f, crest = start + faceLength, back = crest + 3.0f;
    if (z <= start || z >= back) return 0.0f;
    if (z <= crest) {
        float t = (z - start) / faceLength;
        // Halfway up the face the height is 0.25 * (0.35 + 0.325), about 0.17 of the crest, so
        // most of the climb comes late. At t = 1 it is exactly 1 and meets the back without a
        // step.
        return t * t * (0.35f + 0.65f * t) / 1.0f;
    }
    float t = (z - crest) / (back - crest);
    // Falls smoothly from 1 to 0, level at both ends and at one half in the middle.
    return 1.0f - t * t * (3.0f - 2.0f * t);
}

// For a half width of 7 the wave has its full height out to 8, half of it at 9.5 and none from 11
// on, so the crest does not end in a cliff beside the track.
float acrossFalloff(float x, float halfTrack) {
    float ax = std::abs(x);
    if (ax <= halfTrack + 1.0f) return 1.0f;
    float t = (ax - halfTrack - 1.0f) / 3.0f;
    return t >= 1.0f ? 0.0f : 1.0f - t * t * (3.0f - 2.0f * t);
}

// A strip of water from z = 0 to `length`; with `crest` > 0 it carries a wave of that height
// (full height: the water shader and the collider's scale bring it up from flat).
MeshPtr waterStrip(float length, float halfTrack, float halfWidth, int cellsX, float crest, float faceLength,
                   int cellsZ) {
    // The grid comes centred on its origin. Each point has to be moved to run from z = 0 before
    // waveProfile is asked, since the profile counts from the start of the piece.
    MeshPtr m = meshes::PlaneGrid(halfWidth * 2.0f, length, cellsX, cellsZ, rgba(1, 1, 1));
    for (auto& p : m->positions) {
        p.z += length * 0.5f;
        if (crest > 0.0f) p.y = crest * waveProfile(p.z, faceLength) * acrossFalloff(p.x, halfTrack);
    }
    m->name = crest > 0.0f ? "WaveWater" : "FlatWater";
    // The positions were edited in place, so the version goes up to mark the mesh as changed.
    ++m->version;
    return m;
}

// The common start of every piece: a template with its TrackPiece and an endPoint child at the far
// edge, z = `length`. Water, walls and obstacles are added by the caller.
TrackPiece* pieceRoot(Kit& k, const std::string& name, TrackPiece::pieceType type, int buffers, float length) {
    GameObject* root = k.e.CreateTemplate(name);
    root->SetActive(false);  // clones start switched off: nothing wakes before the piece is shown
    auto* piece = root->AddComponent<TrackPiece>();
    piece->Type = type;
    piece->buffersNeeded = buffers;
    piece->endPoint = Child(k.e, root, "endPoint", Vector3(0.0f, 0.0f, length))->transform();
    return piece;
}

// A `length` of 0 stands for one tile. Each wall is an object with the collider, and a child
// carries the look.
void sideWalls(Kit& k, GameObject* root, const Vector4& color, float length = 0.0f) {
    float h = k.data.wallHeight;
    const float len = length > 0.0f ? length : k.tile;
    // With a half width of 7 a wall's middle is at 7.5 and its box is 1 wide, so its inner face
    // lies right on the track's edge.
    for (float side : {-1.0f, 1.0f}) {
        GameObject* wall =
            Child(k.e, root, side < 0 ? "WallL" : "WallR", Vector3(side * (k.halfTrack + 0.5f), 0.0f, 0.0f));
        wall->tag = "trackSide";
        wall->layer = k.trackLayer;
        auto* box = wall->AddComponent<eng::BoxCollider>();
        // Size and centre together make the box reach from y = -1 to y = h, so nothing slips
        // through under the water line.
        box->size = Vector3(1.0f, h + 1.0f, len);
        box->center = Vector3(0.0f, (h - 1.0f) * 0.5f, len * 0.5f);
        // Without friction a boat that touches the wall slides along it instead of being dragged
        // to a halt or turned.
        box->material.dynamicFriction = 0.0f;
        box->material.staticFriction = 0.0f;
        // A floating boom: a rail on posts, striped so speed reads well.
        GameObject* look = Child(k.e, wall, "Boom");
        // The collider is already in place here, so only the mesh is skipped; the boom still gets
        // its components.
        if (!k.drawn) {
            Show(look, k.unbuilt, k.standard, true);
            continue;
        }
        std::vector<meshes::Part> parts;
        parts.push_back({meshes::Box(Vector3(0.5f, 0.35f, len), color), At(Vector3(0.0f, h * 0.55f, len * 0.5f))});
        // There are four posts whatever the length: at z = 3.5, 10.5, 17.5 and 24.5 on a 28 long
        // piece, and twice as far apart on the start water.
        for (int i = 0; i < 4; ++i) {
            Vector4 c = (i % 2) ? rgba(0.96f, 0.96f, 0.92f) : color;
            parts.push_back({meshes::Cylinder(0.32f, h + 0.6f, 6, c),
                             At(Vector3(0.0f, (h - 0.6f) * 0.5f, (static_cast<float>(i) + 0.5f) * len / 4.0f))});
        }
        Show(look, meshes::Merge(parts), k.standard, true);
    }
}

// Gives the piece its surface: a mesh to look at and a separate one to float on, both from
// waterStrip with the same crest and face. It fills in isWater, rend and meshCollider. The drawn
// strip ends 1.5 beyond the track, while the collider is as wide as the data says.
void addWater(Kit& k, TrackPiece* piece, float crest, float faceLength, float length = 0.0f) {
    if (length <= 0.0f) length = k.tile;
    GameObject* root = piece->gameObject();
    piece->isWater = true;
    GameObject* look = Child(k.e, root, "Water");
    // A wave takes one cell per unit on a 28 long piece to follow its curve; flat water makes do
    // with 4.
    int cellsZ = crest > 0.0f ? 28 : 4;
    // The surface is only drawn (the collider below has a grid of its own).
    MeshPtr surfaceMesh = k.unbuilt;
    if (k.drawn) {
        surfaceMesh =
            waterStrip(length, k.halfTrack, k.halfTrack + 1.5f, crest > 0.0f ? 12 : 4, crest, faceLength, cellsZ);
        // Strips of different grids leave hairline cracks where they meet: each one reaches a
        // little under the end of the piece before it.
        for (auto& p : surfaceMesh->positions)
            if (p.z <= 1e-4f) p = Vector3(p.x, -0.03f, -0.15f);
        ++surfaceMesh->version;
    }
    piece->rend = Show(look, surfaceMesh, k.water, false);
    // Flat water collides as a single cell. A wave uses a fine grid of the same profile, so boats
    // ride the shape they see.
    MeshPtr collision = waterStrip(length, k.halfTrack, k.data.waterHalfWidth, crest > 0.0f ? 20 : 1, crest, faceLength,
                                   crest > 0.0f ? 28 : 1);
    GameObject* surface = root;
    if (crest > 0.0f) {
        // The wave's collider grows with the wave, so it sits on its own object.
        surface = Child(k.e, root, "WaveCollider");
        // The mesh holds the wave at full height and the y scale brings it up, so a scale of 0
        // starts it flat and 1 is the whole wave. On the piece's root the same scale would squash
        // the walls and the obstacles too.
        surface->transform()->SetLocalScale(Vector3(1.0f, 0.0f, 1.0f));
        // The collider is not on the piece's own object here, so this component leads back from it
        // to the piece.
        surface->AddComponent<TrackPieceCollider>()->owner = piece;
    }
    // `surface` is the root for flat water and the child for a wave, so the water layer goes to
    // whichever object carries the collider.
    surface->layer = kWaterLayer;
    auto* mc = surface->AddComponent<eng::MeshCollider>();
    mc->sharedMesh = collision;
    mc->material.dynamicFriction = 0.0f;
    mc->material.staticFriction = 0.0f;
    piece->meshCollider = mc;
}

// --- obstacles -------------------------------------------------------------------------

Obstacle* obstacle(Kit& k, GameObject* root, Obstacle::Type type, const Vector3& pos) {
    // Indexed by the value of Obstacle::Type, so the order here has to follow the order of that
    // enum.
    static const char* names[] = {"Barrel", "BigBouy", "Pole", "Net", "SmallTriangleBouy", "SmallRoundBouy"};
    GameObject* g = Child(k.e, root, names[static_cast<int>(type)], pos);
    g->tag = "Obstacle";
    g->layer = k.obstacleLayer;
    auto* o = g->AddComponent<Obstacle>();
    o->type = type;
    o->autoSetGraphics = true;
    MeshPtr mesh;
    switch (type) {
        case Obstacle::Type::Barrel: {
            auto* c = g->AddComponent<eng::CapsuleCollider>();
            // The same capsule as the barrel templates in ItemContent.cpp, which a level's style
            // can put in this one's place. Changing one alone would make restyled barrels collide
            // differently.
            c->radius = 0.6f;
            c->height = 1.6f;
            c->center = Vector3(0.0f, 0.3f, 0.0f);
            if (k.drawn)
                mesh = meshes::Merge(
                    {{meshes::Cylinder(0.6f, 1.4f, 8, rgba(0.86f, 0.33f, 0.16f)), At(Vector3(0, 0.3f, 0))},
                     {meshes::Cylinder(0.63f, 0.14f, 8, rgba(0.25f, 0.22f, 0.2f)), At(Vector3(0, 0.7f, 0))},
                     {meshes::Cylinder(0.63f, 0.14f, 8, rgba(0.25f, 0.22f, 0.2f)), At(Vector3(0, -0.1f, 0))}});
            break;
        }
        case Obstacle::Type::BigBouy: {
            auto* c = g->AddComponent<eng::SphereCollider>();
            c->radius = 1.0f;
            c->center = Vector3(0.0f, 0.3f, 0.0f);
            if (k.drawn)
                mesh = meshes::Merge({{meshes::Sphere(1.0f, 1, rgba(0.95f, 0.8f, 0.15f)), At(Vector3(0, 0.3f, 0))},
                                      {meshes::Cone(0.5f, 1.6f, 6, rgba(0.9f, 0.2f, 0.15f)), At(Vector3(0, 1.8f, 0))}});
            break;
        }
        case Obstacle::Type::Pole: {
            auto* c = g->AddComponent<eng::CapsuleCollider>();
            c->radius = 0.35f;
            c->height = 5.0f;
            c->center = Vector3(0.0f, 1.5f, 0.0f);
            std::vector<meshes::Part> parts;
            // The two halves in the offset cancel, so the segments stand at y = 0, 1, 2 and 3,
            // just as poleMesh stacks them. Without drawing, the loop does not run at all.
            for (int i = 0; i < 4 && k.drawn; ++i)
                parts.push_back(
                    {meshes::Cylinder(0.35f, 1.0f, 6, (i % 2) ? rgba(0.95f, 0.95f, 0.95f) : rgba(0.85f, 0.15f, 0.15f)),
                     At(Vector3(0.0f, -0.5f + static_cast<float>(i) * 1.0f + 0.5f, 0.0f))});
            if (k.drawn) mesh = meshes::Merge(parts);
            break;
        }
        // Serves the small round buoy. Nets do not come this way: their width varies, so addNet
        // builds them.
        default: {
            auto* c = g->AddComponent<eng::SphereCollider>();
            c->radius = 0.6f;
            if (k.drawn)
                mesh =
                    meshes::Merge({{meshes::Sphere(0.6f, 1, rgba(0.95f, 0.4f, 0.1f)), At(Vector3(0.0f))},
                                   {meshes::Cone(0.35f, 0.9f, 5, rgba(0.95f, 0.95f, 0.95f)), At(Vector3(0, 0.8f, 0))}});
            break;
        }
    }
    o->rend = Show(g, mesh ? mesh : k.unbuilt, k.standard, true);
    o->filter = g->GetComponent<eng::MeshFilter>();
    return o;
}

void addNet(Kit& k, GameObject* root, float fromX, float toX, float z) {
    float width = toX - fromX;
    if (width <= 0.1f) return;
    GameObject* g = Child(k.e, root, "Net", Vector3((fromX + toX) * 0.5f, 0.0f, z));
    g->tag = "Obstacle";
    g->layer = k.obstacleLayer;
    auto* o = g->AddComponent<Obstacle>();
    o->type = Obstacle::Type::Net;
    o->autoSetGraphics = true;
    auto* box = g->AddComponent<eng::BoxCollider>();
    // One box covers the whole width, so the meshes between the strands are solid too.
    box->size = Vector3(width, 2.4f, 0.3f);
    box->center = Vector3(0.0f, 0.7f, 0.0f);
    MeshPtr mesh = k.unbuilt;
    if (k.drawn) {
        std::vector<meshes::Part> parts;
        parts.push_back({meshes::Box(Vector3(width, 0.12f, 0.12f), rgba(0.95f, 0.95f, 0.9f)), At(Vector3(0, 1.8f, 0))});
        // Upright strands stand one unit apart from the left end. A net 3.6 wide gets four, at
        // -1.8, -0.8, 0.2 and 1.2, and the last 0.6 has only the ropes.
        for (int i = 0; i <= static_cast<int>(width); ++i)
            parts.push_back({meshes::Box(Vector3(0.06f, 1.8f, 0.06f), rgba(0.3f, 0.3f, 0.35f)),
                             At(Vector3(-width * 0.5f + static_cast<float>(i), 0.9f, 0.0f))});
        // The level ropes run at heights 0.3, 0.75, 1.2 and 1.65, below the thicker one at 1.8.
        for (int i = 0; i < 4; ++i)
            parts.push_back({meshes::Box(Vector3(width, 0.05f, 0.05f), rgba(0.3f, 0.3f, 0.35f)),
                             At(Vector3(0.0f, 0.3f + 0.45f * static_cast<float>(i), 0.0f))});
        mesh = meshes::Merge(parts);
    }
    o->rend = Show(g, mesh, k.standard, true);
    o->filter = g->GetComponent<eng::MeshFilter>();
}

void addSandbar(Kit& k, GameObject* root, float side, float z0, float z1) {
    // Solid ground in the water: touching its top wrecks the boat, so the boat has to go round.
    float inner = -0.2f, outer = k.halfTrack;  // just over the middle: there is always a side to take
    // For a half width of 7 and side 1 the bank is 7.2 wide with its middle at x = 3.4. It covers
    // -0.2 to 7 and leaves the 6.8 on the other side free.
    float cx = side * (inner + outer) * 0.5f, w = outer - inner, len = z1 - z0;
    GameObject* g = Child(k.e, root, "Sandbar", Vector3(cx, 0.0f, (z0 + z1) * 0.5f));
    g->tag = "trackTop";
    g->layer = k.groundLayer;
    auto* box = g->AddComponent<eng::BoxCollider>();
    box->size = Vector3(w, 2.0f, len);
    // The top of the box is at -0.6 + 1.0 = 0.4, level with the top of the lower slab drawn below.
    // The upper mound and the palm are looks only.
    box->center = Vector3(0.0f, -0.6f, 0.0f);
    if (!k.drawn) {
        Show(g, k.unbuilt, k.standard, true);
        return;
    }
    std::vector<meshes::Part> parts;
    parts.push_back({meshes::Box(Vector3(w, 1.0f, len), rgba(0.93f, 0.84f, 0.6f)), At(Vector3(0, -0.1f, 0))});
    parts.push_back(
        {meshes::Box(Vector3(w * 0.7f, 0.5f, len * 0.7f), rgba(0.96f, 0.89f, 0.68f)), At(Vector3(0, 0.5f, 0))});
    // A palm on the bank.
    parts.push_back({meshes::Cylinder(0.18f, 3.0f, 5, rgba(0.55f, 0.38f, 0.22f)), At(Vector3(side * 1.0f, 2.2f, 0))});
    parts.push_back({meshes::Cone(1.5f, 0.9f, 6, rgba(0.25f, 0.62f, 0.27f)), At(Vector3(side * 1.0f, 3.9f, 0))});
    Show(g, meshes::Merge(parts), k.standard, true);
}

// --- pieces ----------------------------------------------------------------------------

TrackPiece* buildPiece(Kit& k, const PieceSpec& spec) {
    // Any word other than "Obstacle" makes the piece a Jump.
    auto type = spec.type == "Obstacle" ? TrackPiece::pieceType::Obstacle : TrackPiece::pieceType::Jump;
    TrackPiece* piece = pieceRoot(k, spec.name, type, spec.buffersNeeded, k.tile);
    GameObject* root = piece->gameObject();
    // `kind` decides what stands on the water. A kind that none of the branches below knows gives
    // a plain piece of flat water between walls.
    bool wave = spec.kind == "wave";
    // spec.length is the length of the wave's face, not of the piece, which is one tile whatever
    // the spec says.
    addWater(k, piece, wave ? spec.height : 0.0f, spec.length);
    piece->raiseWave = wave;
    sideWalls(k, root, wave ? rgba(0.15f, 0.55f, 0.95f) : rgba(0.95f, 0.3f, 0.25f));
    const float h = k.halfTrack;
    if (spec.kind == "barrels") {
        // Two staggered rows; each row leaves one lane open.
        for (float x : {-5.0f, -2.5f, 2.5f, 5.0f}) obstacle(k, root, Obstacle::Type::Barrel, Vector3(x, 0.0f, 8.0f));
        // This row blocks the middle that the first one leaves free. The first opens 5 - 1.2 = 3.8
        // between the barrels at -2.5 and 2.5; here there are 5.5 - 1.2 = 4.3 on either side of
        // the one at 0.
        for (float x : {-5.5f, 0.0f, 5.5f}) obstacle(k, root, Obstacle::Type::Barrel, Vector3(x, 0.0f, 19.0f));
    } else if (spec.kind == "buoys") {
        // The big buoys change sides every 9 units, so the way through weaves. A small buoy stands
        // near the opposite wall each time and narrows the open side to 5.4 + 2.5 = 7.9.
        obstacle(k, root, Obstacle::Type::BigBouy, Vector3(-3.5f, 0.0f, 6.0f));
        obstacle(k, root, Obstacle::Type::BigBouy, Vector3(3.5f, 0.0f, 15.0f));
        obstacle(k, root, Obstacle::Type::BigBouy, Vector3(-3.5f, 0.0f, 24.0f));
        obstacle(k, root, Obstacle::Type::SmallRoundBouy, Vector3(6.0f, 0.0f, 6.0f));
        obstacle(k, root, Obstacle::Type::SmallRoundBouy, Vector3(-6.0f, 0.0f, 15.0f));
        obstacle(k, root, Obstacle::Type::SmallRoundBouy, Vector3(6.0f, 0.0f, 24.0f));
    } else if (spec.kind == "poles") {
        float g = spec.gap * 0.5f;
        // Candidates stand 1.6 apart from -6.2 to 6.6, and those within half the gap of x = 1.5
        // are left out. For a gap of 5 that drops 0.2, 1.8 and 3.4, so the opening lies between
        // the poles at -1.4 and 5.0.
        for (float x = -h + 0.8f; x < h; x += 1.6f)
            if (std::abs(x - 1.5f) > g) obstacle(k, root, Obstacle::Type::Pole, Vector3(x, 0.0f, 10.0f));
        // The second row has its opening round -1.5. With the same gap it lies between the poles
        // at -4.6 and 1.8, so a boat has to shift to the left between the rows.
        for (float x = -h + 0.8f; x < h; x += 1.6f)
            if (std::abs(x + 1.5f) > g) obstacle(k, root, Obstacle::Type::Pole, Vector3(x, 0.0f, 21.0f));
    } else if (spec.kind == "sandbar") {
        addSandbar(k, root, spec.side, 9.0f, 25.0f);
    } else if (spec.kind == "net") {
        float g = spec.gap * 0.5f;
        obstacle(k, root, Obstacle::Type::Pole, Vector3(-g, 0.0f, 14.0f));
        obstacle(k, root, Obstacle::Type::Pole, Vector3(g, 0.0f, 14.0f));
        // The net starts 0.4 outside the pole's middle, just clear of its radius of 0.35, and runs
        // to the edge of the track.
        addNet(k, root, -h, -g - 0.4f, 14.0f);
        addNet(k, root, g + 0.4f, h, 14.0f);
    }
    return piece;
}

// The gate's towers; the banner hangs high enough for the race camera to pass under it.
constexpr float kTowerHeight = 9.5f;

// An arch of two towers and a chequered banner high above the water, and the line on the water.
MeshPtr finishArch(const Kit& k) {
    std::vector<meshes::Part> parts;
    for (float side : {-1.0f, 1.0f}) {
        // The towers stand 1.5 beyond the track's edge and reach from y = -0.5 to 9.0, so their
        // feet are under water.
        parts.push_back({meshes::Box(Vector3(1.0f, kTowerHeight, 1.0f), rgba(0.2f, 0.2f, 0.25f)),
                         At(Vector3(side * (k.halfTrack + 1.5f), kTowerHeight * 0.5f - 0.5f, 0))});
        parts.push_back({meshes::Cone(0.9f, 1.4f, 4, rgba(0.95f, 0.25f, 0.2f)),
                         At(Vector3(side * (k.halfTrack + 1.5f), kTowerHeight - 0.3f, 0))});
    }
    int squares = 16;
    // With a half width of 7 the banner is 17 wide and a square measures 1.0625. The lower row has
    // its middle at y = 7.4, which puts the banner's bottom edge at about 6.9.
    float width = (k.halfTrack + 1.5f) * 2.0f, sq = width / static_cast<float>(squares);
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < squares; ++i) {
            // Adding the row to the column shifts the pattern by one in the second row, which
            // makes it a chequer instead of stripes.
            Vector4 c = ((i + row) % 2) ? rgba(0.1f, 0.1f, 0.1f) : rgba(0.98f, 0.98f, 0.98f);
            parts.push_back({meshes::Box(Vector3(sq, sq, 0.2f), c),
                             At(Vector3(-width * 0.5f + (static_cast<float>(i) + 0.5f) * sq,
                                        kTowerHeight - 2.1f + sq * static_cast<float>(row), 0))});
        }
    // The line on the water itself: a floating boom that stands clear of the swell.
    for (int row = 0; row < 2; ++row)
        for (int i = 0; i < squares; ++i) {
            Vector4 c = ((i + row) % 2) ? rgba(0.1f, 0.1f, 0.1f) : rgba(0.98f, 0.98f, 0.98f);
            parts.push_back(
                {meshes::Box(Vector3(sq, 0.3f, sq), c), At(Vector3(-width * 0.5f + (static_cast<float>(i) + 0.5f) * sq,
                                                                   0.1f, (static_cast<float>(row) - 0.5f) * sq))});
        }
    return meshes::Merge(parts);
}

// The gate stands halfway along the piece, at z = 14 for a tile of 28. Arch and towers are
// children of the FinishLine object, so they move with it.
TrackPiece* buildFinish(Kit& k) {
    TrackPiece* piece = pieceRoot(k, "FinishlinePiece", TrackPiece::pieceType::Finishline, 0, k.tile);
    GameObject* root = piece->gameObject();
    addWater(k, piece, 0.0f, 0.0f);
    sideWalls(k, root, rgba(0.95f, 0.95f, 0.95f));
    GameObject* line = Child(k.e, root, "FinishLine", Vector3(0.0f, 0.0f, k.tile * 0.5f));
    line->AddComponent<FinishLine>();
    Show(Child(k.e, line, "Arch"), k.drawn ? finishArch(k) : k.unbuilt, k.standard, true);
    // The towers are solid: the race camera keeps out of them.
    for (float side : {-1.0f, 1.0f}) {
        GameObject* tower = Child(k.e, line, side < 0 ? "TowerL" : "TowerR",
                                  Vector3(side * (k.halfTrack + 1.5f), kTowerHeight * 0.5f - 0.5f, 0.0f));
        tower->tag = "trackSide";
        tower->layer = k.trackLayer;
        // The same size and place as the towers finishArch draws; a change to one has to be made
        // to the other, or the camera would avoid something that is not there.
        tower->AddComponent<eng::BoxCollider>()->size = Vector3(1.0f, kTowerHeight, 1.0f);
    }
    return piece;
}

TrackPiece* buildStartWater(Kit& k) {
    // Two tiles long. BuildWorld places its clone at minus this length, so it runs from z = -56 to
    // 0 and ends where the course begins.
    const float length = k.tile * 2.0f;
    TrackPiece* piece = pieceRoot(k, "StartWater", TrackPiece::pieceType::Jump, 0, length);
    addWater(k, piece, 0.0f, 0.0f, length);
    sideWalls(k, piece->gameObject(), rgba(0.95f, 0.95f, 0.95f), length);
    // pieceRoot switched it off, as it does for the pieces of the course. This one is cloned
    // straight into the world, so it is switched on here for the clone to come out active.
    piece->gameObject()->SetActive(true);
    return piece;
}

// --- shores ----------------------------------------------------------------------------

MeshPtr tree(const std::string& shore, float s, const Vector4& ground) {
    // The parts stand round the origin, and buildShore moves the merged tree to its spot. Where a
    // part's height is multiplied by `s` as well, the parts stay joined: the beach trunk, 3.4 tall
    // with its middle at 1.7 * s, keeps its foot at 0 for any scale. A shore word without a branch
    // gets the leafy tree.
    std::vector<meshes::Part> parts;
    if (shore == "snow") {
        parts.push_back(
            {meshes::Cylinder(0.25f, 1.0f, 5, rgba(0.4f, 0.28f, 0.18f)), At(Vector3(0, 0.5f, 0), Vector3(s))});
        parts.push_back(
            {meshes::Cone(1.4f, 2.4f, 6, rgba(0.2f, 0.45f, 0.35f)), At(Vector3(0, 2.0f * s, 0), Vector3(s))});
        parts.push_back(
            {meshes::Cone(0.9f, 1.0f, 6, rgba(0.95f, 0.97f, 1.0f)), At(Vector3(0, 3.1f * s, 0), Vector3(s))});
    } else if (shore == "desert") {
        parts.push_back(
            {meshes::Cylinder(0.35f, 2.6f, 6, rgba(0.35f, 0.6f, 0.3f)), At(Vector3(0, 1.3f * s, 0), Vector3(s))});
        parts.push_back({meshes::Cylinder(0.22f, 1.0f, 6, rgba(0.35f, 0.6f, 0.3f)),
                         At(Vector3(0.5f * s, 1.6f * s, 0), Vector3(s))});
    } else if (shore == "beach") {
        parts.push_back(
            {meshes::Cylinder(0.18f, 3.4f, 5, rgba(0.6f, 0.42f, 0.25f)), At(Vector3(0, 1.7f * s, 0), Vector3(s))});
        parts.push_back(
            {meshes::Cone(1.8f, 0.8f, 6, rgba(0.2f, 0.65f, 0.3f)), At(Vector3(0, 3.6f * s, 0), Vector3(s))});
    } else if (shore == "rocks") {
        parts.push_back({meshes::Sphere(1.2f, 0, ground * 0.8f + rgba(0.1f, 0.1f, 0.1f) * 0.2f),
                         At(Vector3(0, 0.6f, 0), Vector3(s, s * 0.8f, s))});
    } else {
        parts.push_back(
            {meshes::Cylinder(0.25f, 1.2f, 5, rgba(0.45f, 0.3f, 0.2f)), At(Vector3(0, 0.6f, 0), Vector3(s))});
        parts.push_back({meshes::Sphere(1.3f, 0, rgba(0.3f, 0.62f, 0.28f)), At(Vector3(0, 2.1f * s, 0), Vector3(s))});
    }
    return meshes::Merge(parts);
}

// Builds both banks as one environment piece. A single Scatter runs through the left bank and then
// the right one, so a draw added on the left also changes the right.
TrackPiece* buildShore(Kit& k, const LevelSpec& level, int index) {
    float len = k.data.shoreLength, width = k.data.shoreWidth;
    TrackPiece* piece = pieceRoot(k, "Shore_" + level.name, TrackPiece::pieceType::Jump, 0, len);
    piece->usageType = TrackPiece::UsageType::Environment;
    GameObject* root = piece->gameObject();
    const float top = 2.0f;  // the shore stands 0.5 above the water (the shore line is laid 1.5 lower)
    Vector4 ground = level.ground;
    // Six tenths pale sand and four tenths ground: a ground red of 0.4 becomes 0.16 + 0.576 =
    // 0.736. Snow shores replace the result.
    Vector4 sand = glm::mix(ground, rgba(0.96f, 0.9f, 0.7f), 0.6f);
    if (level.shore == "snow") sand = rgba(0.92f, 0.95f, 1.0f);
    // The seed depends on the level's index alone (13 for the first, 990 for the second), so a
    // level has the same shore in every run, and moving it in the list gives it another.
    Scatter rnd(static_cast<uint32_t>(index * 977 + 13));
    for (float side : {-1.0f, 1.0f}) {
        // The bank begins 1 beyond the track, just where the side wall's box ends.
        float inner = k.halfTrack + 1.0f;
        GameObject* g =
            Child(k.e, root, side < 0 ? "ShoreL" : "ShoreR", Vector3(side * (inner + width * 0.5f), 0.0f, len * 0.5f));
        g->tag = "trackTop";
        g->layer = k.groundLayer;
        auto* box = g->AddComponent<eng::BoxCollider>();
        // One box stands for the whole bank; the trees and huts on it have no colliders.
        box->size = Vector3(width, top, len);
        box->center = Vector3(0.0f, top * 0.5f, 0.0f);
        std::vector<meshes::Part> parts;
        if (k.drawn) {
            // The sand is a strip 3 wide on the water side, 0.2 lower than the ground behind it.
            // Multiplying by -side puts it on the right edge of the left bank and on the left edge
            // of the right one.
            parts.push_back({meshes::Box(Vector3(3.0f, top - 0.2f, len), sand),
                             At(Vector3(-side * (width * 0.5f - 1.5f), (top - 0.2f) * 0.5f, 0))});
            parts.push_back(
                {meshes::Box(Vector3(width - 3.0f, top, len), ground), At(Vector3(side * 1.5f, top * 0.5f, 0))});
        }
        int items = level.shore == "rocks" ? 10 : 14;
        for (int i = 0; i < items; ++i) {
            // Trees keep 5 units from the water's edge, which clears the sand, and 4 from the far
            // edge. Multiplying by `side` mirrors the range, so this holds on both banks.
            float x = side * rnd.range(-width * 0.5f + 5.0f, width * 0.5f - 4.0f);
            float z = rnd.range(-len * 0.5f + 2.0f, len * 0.5f - 2.0f);
            float scale = rnd.range(0.8f, 1.3f);
            // All four numbers are drawn before `drawn` is asked, and in statements of their own,
            // because C++ leaves the order of function arguments open.
            float yaw = rnd.range(0.0f, 360.0f);
            if (k.drawn)
                parts.push_back({tree(level.shore, scale, ground), At(Vector3(x, top, z), Vector3(1.0f), yaw)});
        }
        // A hut now and then, so the shore has landmarks.
        if (level.shore != "rocks" && rnd.next() > 0.4f) {
            // The hut stands 6 to 14 units from the middle of the bank, on the side away from the
            // water. A rocks shore stops at the first half of the condition and draws no number
            // for it.
            float x = side * rnd.range(6.0f, 14.0f);
            float z = rnd.range(-len * 0.3f, len * 0.3f);
            if (k.drawn) {
                parts.push_back(
                    {meshes::Box(Vector3(3.0f, 2.2f, 3.0f), rgba(0.96f, 0.92f, 0.84f)), At(Vector3(x, top + 1.1f, z))});
                parts.push_back(
                    {meshes::Cone(2.6f, 1.6f, 4, level.accent), At(Vector3(x, top + 3.0f, z), Vector3(1.0f), 45.0f)});
            }
        }
        Show(g, k.drawn ? meshes::Merge(parts) : k.unbuilt, k.standard, true);
    }
    return piece;
}

// --- clouds ----------------------------------------------------------------------------

Cloud* buildCloud(Kit& k, const LevelSpec& level, int index) {
    GameObject* g = k.e.CreateTemplate("Cloud_" + level.name + "_" + std::to_string(index));
    auto* cloud = g->AddComponent<Cloud>();
    // Only the length of the name goes into the seed, not its letters: the cloud with index 2 of a
    // level with a five letter name gets 262 + 7 + 85 = 354.
    Scatter rnd(static_cast<uint32_t>(index * 131 + 7 + static_cast<int>(level.name.size()) * 17));
    for (int m = 0; m < 3; ++m) {
        std::vector<meshes::Part> parts;
        // Gives 4 to 7 puffs, or 8 in the rare case that the draw is exactly 1.
        int puffs = 4 + static_cast<int>(rnd.next() * 4.0f);
        for (int i = 0; i < puffs; ++i) {
            float r = rnd.range(2.5f, 5.0f);
            // Drawn last to first, the order these clouds have always been laid out in.
            float z = rnd.range(-3.0f, 3.0f);
            float y = rnd.range(-1.0f, 1.5f);
            float x = rnd.range(-7.0f, 7.0f);
            if (k.drawn)
                parts.push_back({meshes::Sphere(r, 1, level.cloud), At(Vector3(x, y, z), Vector3(1.0f, 0.75f, 1.0f))});
        }
        // The cloud keeps one look per slot either way: its pick of a look is a draw of the game's own.
        if (!k.drawn) {
            cloud->randomMeshes.push_back(k.unbuilt);
            continue;
        }
        MeshPtr mesh = meshes::Merge(parts);
        meshes::FlatShade(*mesh);
        cloud->randomMeshes.push_back(mesh);
    }
    // front() is valid because each of the three rounds above adds a mesh, drawn or not.
    g->AddComponent<eng::MeshFilter>(cloud->randomMeshes.front());
    g->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(k.standard);
    cloud->filter = g->GetComponent<eng::MeshFilter>();
    return cloud;
}

// An empty name means no skin and is not reported. An unknown one is logged with its field and
// gives null, and so does any name when there is no logic. The pointer returned belongs to
// logic->shipSkins, so it is good only as long as that entry is.
ShipSkin* skinNamed(GameLogic* logic, const std::string& name, const std::string& field) {
    if (name.empty()) return nullptr;
    if (logic)
        for (auto& s : logic->shipSkins)
            if (s && s->name() == name) return s.get();
    eng::Log::Error("Data file levels.json: field '" + field + "' names unknown skin '" + name + "'; it is left out");
    return nullptr;
}

// Turns one level of the data into a LevelData. `index` picks the shore's seed, the obstacle style
// and the path shown in error messages, so it has to be the level's place in the data.
LevelDataPtr buildLevel(Kit& k, const LevelSpec& spec, int index, const PieceTemplates& pieces, GameLogic* logic) {
    auto level = std::make_shared<LevelData>();
    level->name = spec.name;
    level->length = spec.length;
    level->environment = buildShore(k, spec, index);
    // Names without a template are passed over, and a name listed twice goes in twice.
    for (const auto& n : spec.pool)
        if (auto it = pieces.byName.find(n); it != pieces.byName.end()) level->levelTrackPieces.push_back(it->second);
    // Makes sure the level has at least one piece to lay.
    if (level->levelTrackPieces.empty()) level->levelTrackPieces.push_back(pieces.flat);
    level->GradientTopColor = spec.skyTop;
    level->GradientBotColor = spec.skyBottom;
    level->ambientLight = spec.ambient;
    level->ambientIntensity = spec.ambientIntensity;
    level->sunLight = spec.sun;
    level->sunIntensity = spec.sunIntensity;
    level->sunDirection = spec.sunDirection;
    level->waterColor = spec.water;
    level->foamColor = spec.foam;
    level->shoreFoamColor = spec.shoreFoam;
    // Each level has a water material of its own, so setting colours on one leaves the others as
    // they are.
    level->waterMaterial = eng::Material::Create("Water", "Water_" + spec.name);
    level->waterMaterial->SetFloat("_FoamHeight", 3.4f);  // only the crest of a risen wave foams
    level->ParticleColor1 = spec.particle1;
    level->ParticleColor2 = spec.particle2;
    for (int i = 0; i < spec.clouds; ++i) level->clouds.push_back(buildCloud(k, spec, i));
    std::string path = "levels[" + std::to_string(index) + "].";
    // Skins that are not found are left out, so the list holds no null entries. The boss below may
    // be null.
    for (const auto& n : spec.regularRacers)
        if (ShipSkin* s = skinNamed(logic, n, path + "regularRacers")) level->regularRacers.push_back(s);
    level->bossRacer = skinNamed(logic, spec.bossRacer, path + "bossRacer");
    level->obstacleMaterial = k.standard;
    // Levels beyond the end of the style list keep the LevelData defaults.
    if (index >= 0 && index < static_cast<int>(k.layout.levels.size()))
        StyleLevelObstacles(*level, k.layout.levels[index], k.items);
    return level;
}

// --- the tutorial's pieces ----------------------------------------------------------------

TrackPiece* tutorialPiece(Kit& k, const char* name, TrackPiece::pieceType type) {
    // One tile of flat water with green booms; the lesson's coins or obstacles are added by the
    // caller.
    TrackPiece* piece = pieceRoot(k, name, type, 0, k.tile);
    addWater(k, piece, 0.0f, 0.0f);
    sideWalls(k, piece->gameObject(), rgba(0.35f, 0.8f, 0.45f));
    return piece;
}

// Five coins in a line at z = 4, 9, 14, 19 and 24, all within one 28 long tile.
void coinMarks(Kit& k, TrackPiece* piece, float x) {
    GameObject* group = Child(k.e, piece->gameObject(), "CoinSpawner");
    group->AddComponent<CoinSpawner>();
    for (int i = 0; i < 5; ++i) MakeCoin(k.e, group, Vector3(x, 0.6f, 4.0f + 5.0f * static_cast<float>(i)), k.items);
}

// Fills the tutorial's fields with templates of its own, apart from those the levels use. The
// tutorial object is still switched off at this point, so it does not wake before its pieces are
// there.
void buildTutorial(Kit& k, Tutorial* tut) {
    using PT = TrackPiece::pieceType;
    tut->tutorialCoinsL = tutorialPiece(k, "TutorialCoinsL", PT::Jump);
    coinMarks(k, tut->tutorialCoinsL.get(), -3.5f);
    tut->tutorialCoinsR = tutorialPiece(k, "TutorialCoinsR", PT::Jump);
    coinMarks(k, tut->tutorialCoinsR.get(), 3.5f);
    // The first lesson steers right round a bank on the left, the second left round one on the right.
    tut->tutorialPieceLeft = tutorialPiece(k, "TutorialPieceLeft", PT::Obstacle);
    // Buoys at z = 4, 9 and 14 and barrels 2 further on form a closed bank. Its edge is at -1.5 +
    // 0.6 = -0.9, which leaves everything to the right of that free.
    for (float z : {4.0f, 9.0f, 14.0f}) {
        obstacle(k, tut->tutorialPieceLeft->gameObject(), Obstacle::Type::BigBouy, Vector3(-4.5f, 0.0f, z));
        obstacle(k, tut->tutorialPieceLeft->gameObject(), Obstacle::Type::Barrel, Vector3(-1.5f, 0.0f, z + 2.0f));
    }
    tut->tutorialPieceRight = tutorialPiece(k, "TutorialPieceRight", PT::Obstacle);
    // The mirror image of the left piece, with its edge at x = 0.9.
    for (float z : {4.0f, 9.0f, 14.0f}) {
        obstacle(k, tut->tutorialPieceRight->gameObject(), Obstacle::Type::BigBouy, Vector3(4.5f, 0.0f, z));
        obstacle(k, tut->tutorialPieceRight->gameObject(), Obstacle::Type::Barrel, Vector3(1.5f, 0.0f, z + 2.0f));
    }
    // Only name, kind and height are set; the length of the face and the rest keep the defaults of
    // PieceSpec.
    PieceSpec jump;
    jump.name = "TutorialJump";
    jump.kind = "wave";
    jump.height = 3.6f;
    tut->tutorialJump = buildPiece(k, jump);
    tut->tutorialObstacle = tutorialPiece(k, "TutorialObstacle", PT::Obstacle);
    // The same row as the first one of the "barrels" piece: the way through is the middle.
    for (float x : {-5.0f, -2.5f, 2.5f, 5.0f})
        obstacle(k, tut->tutorialObstacle->gameObject(), Obstacle::Type::Barrel, Vector3(x, 0.0f, 12.0f));
    // Both fields hold the same template, so a change made through one shows in the other.
    tut->tutorialRamps = tut->tutorialJump;
}

// Creates new materials and item templates on each call, so scenes built one after the other do
// not share them. The values that follow from the data are set here and only read by the builders.
Kit makeKit(eng::Engine& e, const Tuning& tuning, const WorldData& data) {
    Kit k(e, tuning, data);
    k.tile = Var::tileLength;
    k.halfTrack = Var::trackWidth * 0.5f;
    // A negative answer means that the tuning has no such layer, and the Kit's own number stays.
    if (int l = LayerOf(tuning, "Track"); l >= 0) k.trackLayer = l;
    if (int l = LayerOf(tuning, "Ground"); l >= 0) k.groundLayer = l;
    if (int l = LayerOf(tuning, "Obstacle"); l >= 0) k.obstacleLayer = l;
    k.standard = eng::Material::Create("Standard", "WorldStandard");
    k.water = eng::Material::Create("Water", "WorldWater");
    k.water->SetFloat("_FoamHeight", 3.4f);
    k.items = BuildItemTemplates(e, tuning);
    k.layout = LoadOnce("levels.json", &LoadItemLayout);
    // BuildItemTemplates does not depend on this line; it asks LooksDrawn for itself.
    k.drawn = LooksDrawn(e);
    return k;
}

PieceTemplates buildPieces(Kit& k) {
    PieceTemplates t;
    for (const auto& [name, spec] : k.data.pieces) {
        t.byName[name] = buildPiece(k, spec);
        // The layout is looked up by the key of the piece in the data. A layout entry for a piece
        // that does not exist has no effect.
        if (auto it = k.layout.pieces.find(name); it != k.layout.pieces.end())
            DecoratePiece(k.e, t.byName[name], it->second, k.items);
    }
    // at() throws when there is no piece called "Flat", so the data has to contain one. It is also
    // the fallback for simpleJump here and for a level with an empty pool.
    t.flat = t.byName.at("Flat");
    auto sj = t.byName.find(k.data.simpleJump);
    t.simpleJump = sj != t.byName.end() ? sj->second : t.flat;
    t.finishline = buildFinish(k);
    return t;
}

}  // namespace

// For callers that need the pieces without the scene: no objects for sky, camera or world are
// made.
PieceTemplates BuildPieceTemplates(eng::Engine& e, const Tuning& tuning, const WorldData& data) {
    Kit k = makeKit(e, tuning, data);
    return buildPieces(k);
}

WorldScene BuildWorld(eng::Engine& e, const Tuning& tuning, GameLogic* logic) {
    const WorldData& data = LoadOnce("levels.json", &LoadWorldData);
    Kit k = makeKit(e, tuning, data);
    PieceTemplates pieces = buildPieces(k);
    WorldScene scene;

    // The sky: a camera behind everything that clears to the bottom colour and draws the gradient.
    GameObject* sky = e.CreateObject("Background");
    // The roots are switched off as soon as they exist, so that no component wakes while its
    // fields are still being filled.
    sky->SetActive(false);
    auto* skyCam = sky->AddComponent<eng::Camera>();
    // A lower depth than the race camera puts the sky first. The race camera then clears depth
    // only, so the sky stays visible behind the world.
    skyCam->depth = -10.0f;
    skyCam->clearFlags = eng::CameraClearFlags::SolidColor;
    skyCam->cullingMask = 1 << data.skyLayer;
    skyCam->allowFog = false;
    auto* bg = sky->AddComponent<Background>();
    bg->cam = skyCam;
    GameObject* gradient = e.CreateObject("SkyGradient", sky->transform());
    gradient->layer = data.skyLayer;
    gradient->transform()->SetLocalPosition(Vector3(0.0f, 0.0f, 50.0f));
    // Turned to face the camera. At 120 wide and 50 away the quad covers about 50 degrees to each
    // side of the view's middle.
    gradient->transform()->SetLocalRotation(eng::Euler(0.0f, 180.0f, 0.0f));
    Show(gradient, meshes::Quad(120.0f, 120.0f), eng::Material::Create("Sky", "Sky"), false);

    GameObject* sunObject = e.CreateObject("Sun");
    sunObject->SetActive(false);
    sunObject->AddComponent<eng::Light>();
    sunObject->AddComponent<Sunlight>();

    // The race camera, placed at its menu framing behind the player's start.
    GameObject* camObject = e.CreateObject("GameCamera");
    camObject->SetActive(false);
    camObject->tag = "MainCamera";
    auto* cam = camObject->AddComponent<eng::Camera>();
    cam->fieldOfView = data.cameraFieldOfView;
    cam->clearFlags = eng::CameraClearFlags::Depth;
    // Models shown inside the interface sit on its layer and are drawn there, not by the world.
    cam->cullingMask = ~((1 << data.skyLayer) | (1 << eng::LayerMask::kUILayer));
    cam->farClipPlane = 1200.0f;
    eng::Quaternion menu = eng::Euler(22.0f, -6.0f, -2.0f);
    // Takes a point above the start and steps back 10 units against the view. Looking 22 degrees
    // down, this puts the camera about 2.6 + 3.7 = 6.3 high.
    camObject->transform()->SetPositionAndRotation(Vector3(0.1f, 2.6f, 0.0f) + menu * Vector3(0.0f, 0.0f, -10.0f),
                                                   menu);
    // The ears ride with the camera: without a listener, sounds placed in the world are heard from
    // the course's origin and fade out as the race moves away from it.
    camObject->AddComponent<eng::AudioListener>();
    auto* gc = camObject->AddComponent<GameCamera>();
    gc->cam = cam;
    // Takes in the walls, the finish towers, the shores and the sandbars, but not the obstacles.
    // With layers 8 and 12 the mask is 256 + 4096 = 4352.
    gc->sceneryMask = (1 << k.trackLayer) | (1 << k.groundLayer);
    // Shoots up from 0 with a slope of 4, reaches 1 at 0.35 and holds it to the end.
    gc->speedUpCurve =
        eng::AnimationCurve({eng::Keyframe(0.0f, 0.0f, 0.0f, 4.0f), eng::Keyframe(0.35f, 1.0f, 0.0f, 0.0f),
                             eng::Keyframe(1.0f, 1.0f, 0.0f, 0.0f)});
    camObject->AddComponent<CurvedWorld>();
    // Three empty anchors 4 units in front of the camera. As its children they follow each move it
    // makes.
    for (int i = 1; i <= 3; ++i) {
        GameObject* boost = e.CreateObject("BoostEffect" + std::to_string(i), camObject->transform());
        boost->transform()->SetLocalPosition(Vector3(0.0f, 0.0f, 4.0f));
        (i == 1 ? gc->boostEffect1 : i == 2 ? gc->boostEffect2 : gc->boostEffect3) = boost->transform();
    }
    // The fog settings are static, so they hold for everything rendered and not just for this
    // scene's objects.
    eng::RenderSettings::fog = true;
    eng::RenderSettings::fogMode = eng::FogMode::Linear;
    eng::RenderSettings::fogStartDistance = data.fogStart;
    // Linear fog needs its end beyond its start: with a start of 80 and an end of 60 in the data,
    // the end becomes 81.
    eng::RenderSettings::fogEndDistance = std::max(data.fogEnd, data.fogStart + 1.0f);

    GameObject* tutObject = e.CreateObject("Tutorial");
    tutObject->SetActive(false);
    Tutorial* tutorial = tutObject->AddComponent<Tutorial>();
    buildTutorial(k, tutorial);

    GameObject* worldObject = e.CreateObject("World");
    worldObject->SetActive(false);
    auto* world = worldObject->AddComponent<World>();
    world->trackParent = e.CreateObject("Track", worldObject->transform())->transform();
    // Open water behind the start line, so boats that start on it (or back up) float.
    if (TrackPiece* start = eng::Instantiate(buildStartWater(k), worldObject->transform(), false))
        start->transform()->SetLocalPosition(Vector3(0.0f, 0.0f, -k.tile * 2.0f));
    world->cloudParent = e.CreateObject("Clouds", worldObject->transform())->transform();
    world->finishBufferLength = data.finishBufferLength;
    world->flatPiece = pieces.flat;
    world->finishlinePiece = pieces.finishline;
    world->simpleJump = pieces.simpleJump;
    // The order of the addresses ties group 0 of the data to bonusPieces1 and group 5 to
    // bonusPieces6.
    std::vector<eng::Ref<TrackPiece>>* groups[] = {&world->bonusPieces1, &world->bonusPieces2, &world->bonusPieces3,
                                                   &world->bonusPieces4, &world->bonusPieces5, &world->bonusPieces6};
    // Groups after the sixth are ignored. Unlike a level's pool, an unknown name here is not
    // passed over: at() throws.
    for (size_t g = 0; g < data.bonusPieces.size() && g < 6; ++g)
        for (const auto& n : data.bonusPieces[g]) groups[g]->push_back(pieces.byName.at(n));
    world->objectAppearCurve = eng::AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    // `logic` may be null; the levels then come out without racers, and each name given is logged
    // as unknown.
    for (size_t i = 0; i < data.levels.size(); ++i)
        world->normalLevels.push_back(buildLevel(k, data.levels[i], static_cast<int>(i), pieces, logic));

    scene.world = world;
    scene.camera = camObject;
    // All five are still switched off; the caller gets them here to switch on once everything is
    // connected.
    scene.roots = {sky, sunObject, camObject, tutObject, worldObject};
    scene.tutorial = tutorial;
    return scene;
}

}  // namespace content
