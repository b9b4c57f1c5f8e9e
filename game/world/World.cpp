/*
 * Builds the race course once in Start and then reveals it as the camera moves. Start picks the
 * level, fixes levelLength and lays pieces, shore and clouds, each from a running end position
 * that the previous copy moves on. The order matters: the course comes first, because shore and
 * clouds are laid until they reach its end. The copies begin inactive and wait in generatedPieces
 * and clouds. LateUpdate walks these lists from remembered fronts, switching on what is in reach,
 * asking for racers on the way and hiding clouds left behind.
 */
#include "game/world/World.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/math/Mathf.h"
#include "engine/math/Random.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "engine/render/StaticBatching.h"
#include "game/boats/PlayerControl.h"
#include "game/core/RacingControl.h"
#include "game/core/The.h"
#include "game/presentation/GameCamera.h"
#include "game/progression/Var.h"
#include "game/ui/Tutorial.h"
#include "game/world/Background.h"
#include "game/world/Cloud.h"
#include "game/world/Sunlight.h"

using eng::Vector3;

namespace {
// A course that would never reach its finish (or a shore that never reaches the course's end)
// stops here instead of hanging the game.
constexpr int kMaxPieces = 2000;

}  // namespace

void World::Awake() {
    The::world = this;
    endPoint = trackParent ? trackParent->position() : transform()->position();
    // The shore has its own cursor, 1.5 units below the track's, so its pieces need not match the
    // track's in length.
    envEndPoint = endPoint + Vector3(0.0f, -1.5f, 0.0f);
}

void World::Start() {
    if (normalLevels.empty()) {
        eng::Log::Error("World: no levels to play; the course stays empty");
        return;
    }
    SetCurrentLevel();
    if (!currentlevel) {
        eng::Log::Error("World: level " + std::to_string(currentLevelId) + " is missing; the course stays empty");
        return;
    }
    LevelData& level = *currentlevel;
    particleGradient = ParticleGradient::TwoColors(level.ParticleColor1, level.ParticleColor2);

    if (Background* bg = The::background.get()) {
        bg->SetClearColor(level.GradientBotColor);
        bg->SetGradientColor(level.GradientTopColor);
    }
    eng::RenderSettings::fogColor = level.GradientBotColor;

    // The starting level adds at most 20 pieces: a level of length 60 gives 63 at startingLevel 3
    // and 80 at 25. GeneratePiece compares its counter with levelLength, so the value must be
    // final before the first piece is laid.
    levelLength = level.length + std::min(20, Var::startingLevel);
    if (!Var::tutorialCompleted) levelLength = 32;
    if (levelLength < 1) {
        eng::Log::Error("World: level " + level.name + " has length " + std::to_string(level.length) +
                        "; playing a course of one piece");
        levelLength = 1;
    }
    Var::levelCompleteDistance = static_cast<double>(Var::tileLength * static_cast<float>(levelLength) - 10.0f);
    RacingControl* rc = The::racingControl.get();
    int lastFromFinish = rc ? rc->lastSpawnFormFinish : 0;
    // The stretch over which LateUpdate spreads its racer requests, dividing it by racerCount.
    // Each upgrade in the level shortens it by one tile.
    enemySpwanDistance = Var::tileLength * static_cast<float>(levelLength - lastFromFinish - Var::timesUpgradedInLevel);
    Var::levelDistanceStart = 0.0f;

    ApplyLevelLook();

    if (rc) rc->racersSpawned = 0;

    if (level.type == LevelData::Type::Normal) {
        // Each pass reads endPoint after its piece has moved it on, so the racers line up one
        // behind the other on alternating sides. With tiles of 20 from z 0, they stand at 8, 16
        // and 24, less a random 0.5 to 3. These pieces pass false so that LateUpdate asks for no
        // further racer on them.
        for (float s : {1.0f, -1.0f, 1.0f}) {
            GeneratePiece(flatPiece.get(), false);
            Vector3 at =
                endPoint / 2.5f + Vector3(-Var::trackWidth * s * 0.25f, 3.0f, eng::Random::Range(-3.0f, -0.5f));
            RequestRacer(at);
        }
        if (Var::tutorialCompleted) GenerateTrackPieces();
        else LayTutorialCourse();
        // By now endPoint is the end of the whole course, so this racer waits about halfway along
        // it.
        Vector3 at = endPoint / 2.0f + Vector3(Var::trackWidth * 0.25f, 3.0f, eng::Random::Range(-3.0f, -0.5f));
        RequestRacer(at);
    }

    if (!level.clouds.empty()) {
        // GenerateCloud returns without moving on when it draws an empty entry. With nothing but
        // empty entries, the loop below would spin until its guard ran out.
        bool any =
            std::any_of(level.clouds.begin(), level.clouds.end(), [](const eng::Ref<Cloud>& c) { return bool(c); });
        if (!any) {
            eng::Log::Error("World: level " + level.name + " lists clouds but none of them exists; no clouds");
        } else {
            int guard = 0;
            while (cloudEndPoint.z < endPoint.z && ++guard < 100000) GenerateCloud();
            // Four more clouds carry the sky beyond the end of the course.
            for (int i = 0; i < 4; ++i) GenerateCloud();
        }
    }
    // Comes after the laying, so that the parent already holds the pieces when its children are
    // combined.
    BatchChildren(trackParent ? trackParent->gameObject() : gameObject());
}

// Wraps the starting level round the list and widens the pool of pieces with each full round. With
// 10 levels, startingLevel 23 plays index 3 after 2 rounds, so bonusPieces1 and bonusPieces2 join
// the level's own pieces. From the sixth round on all six groups are in.
void World::SetCurrentLevel() {
    int count = static_cast<int>(normalLevels.size());
    if (count == 0) return;
    int level = std::max(0, Var::startingLevel);
    currentLevelId = level % count;
    currentlevel = normalLevels[static_cast<size_t>(currentLevelId)];
    allTrackPieces.clear();
    if (!currentlevel) return;
    for (auto& p : currentlevel->levelTrackPieces) allTrackPieces.push_back(p);
    int cycles = level / count;
    const std::vector<eng::Ref<TrackPiece>>* groups[] = {&bonusPieces1, &bonusPieces2, &bonusPieces3,
                                                         &bonusPieces4, &bonusPieces5, &bonusPieces6};
    for (int i = 0; i < 6 && cycles >= i + 1; ++i)
        for (auto& p : *groups[i]) allTrackPieces.push_back(p);
}

// Dereferences currentlevel unchecked, so it may run only after Start has found the level.
void World::ApplyLevelLook() {
    const LevelData& level = *currentlevel;
    eng::Shader::SetGlobalColor("_backgroundTopColor", level.GradientTopColor);
    eng::Shader::SetGlobalColor("_backgroundBottomColor", level.GradientBotColor);
    eng::Shader::SetGlobalColor("_WaterColor", level.waterColor);
    eng::Shader::SetGlobalColor("_FoamColor", level.foamColor);
    eng::Shader::SetGlobalColor("_ShoreFoamColor", level.shoreFoamColor);
    // Scaled in a copy, because the level data is only read here.
    eng::Color ambient = level.ambientLight;
    ambient *= level.ambientIntensity;
    eng::RenderSettings::ambientLight = ambient;
    if (Sunlight* sun = The::sunlight.get()) {
        sun->transform()->SetRotation(eng::Euler(level.sunDirection));
        sun->GetLightComponent();
        if (eng::Light* light = sun->lightComp.get()) {
            light->color = level.sunLight;
            light->intensity = level.sunIntensity;
        }
        sun->Refresh();
    }
}

void World::RequestRacer(const Vector3& position) {
    if (RacingControl* rc = The::racingControl.get()) rc->GenerateRacer(position);
}

// Lays a fixed course for the 32 pieces Start sets while the tutorial is open. Counting the three
// flat pieces already down, the obstacle is the 28th piece, the fourth flat one after it is the
// 32nd and becomes the finish line, and the last four lie beyond. Adding or removing a piece here
// shifts what falls on the finish, so levelLength has to change with it.
void World::LayTutorialCourse() {
    // With the default of 8, GeneratePiece would turn everything from the 25th piece on flat, the
    // obstacle included.
    finishBufferLength = 0;
    Tutorial* tut = The::tutorial.get();
    if (tut) tut->tutorialWaves.clear();
    else eng::Log::Error("World: no tutorial in the scene; its special pieces come out flat");
    auto flat = [&](int n) {
        for (int i = 0; i < n; ++i) GeneratePiece(flatPiece.get());
    };
    auto special = [&](TrackPiece* p) { return GeneratePiece(p ? p : flatPiece.get()); };
    flat(1);
    special(tut ? tut->tutorialCoinsL.get() : nullptr);
    special(tut ? tut->tutorialPieceLeft.get() : nullptr);
    flat(3);
    special(tut ? tut->tutorialCoinsR.get() : nullptr);
    flat(2);
    special(tut ? tut->tutorialPieceRight.get() : nullptr);
    flat(4);
    for (int jump = 0; jump < 2; ++jump) {
        TrackPiece* wave = special(tut ? tut->tutorialJump.get() : nullptr);
        // Keeps the copy laid on the course, not the template it came from.
        if (tut && wave) tut->tutorialWaves.push_back(wave);
        flat(4);
    }
    special(tut ? tut->tutorialObstacle.get() : nullptr);
    flat(4);
    flat(4);
    GenerateEnvironmentPieces();
}

void World::GenerateTrackPieces() {
    GeneratePiece(simpleJump.get());
    GeneratePiece(flatPiece.get());
    GeneratePiece(flatPiece.get());
    while (!hasFinish && pieceCount < kMaxPieces) GeneratePiece(nullptr);
    if (!hasFinish) eng::Log::Error("World: the course never reached its finish line");
    // Past the finish, pieceCount exceeds levelLength, so with the default buffer these requests
    // come out flat.
    for (int i = 0; i < 4; ++i) GeneratePiece(nullptr);
    GenerateEnvironmentPieces();
}

// Lays one piece at endPoint and moves endPoint to its far end; null asks for a random piece. The
// request is only a wish: the flat run before the finish and the finish itself override it. The
// counter rises even when nothing can be laid, which keeps the finish at its number and lets the
// laying loops end. Returns the copy, or null for an empty slot.
TrackPiece* World::GeneratePiece(TrackPiece* piece, bool canHaveRacer) {
    pieceCount += 1;
    // With levelLength 75 and a buffer of 8, pieces 68 to 74 are flat, since 8 + 68 is the first
    // sum above 75.
    if (finishBufferLength + pieceCount > levelLength) piece = flatPiece.get();
    if (!piece) piece = GetTrackPiece();
    // Tested after the buffer rule, which would otherwise make the finish flat as well.
    if (pieceCount == levelLength) {
        piece = finishlinePiece.get();
        hasFinish = true;
    }
    if (!piece) {
        eng::Log::Error("World: no template for piece " + std::to_string(pieceCount) + "; the slot stays empty");
        return nullptr;
    }
    TrackPiece* copy = eng::Instantiate(piece, endPoint, eng::IdentityQuat());
    if (!copy) return nullptr;
    if (copy->endPoint) {
        // Read from the copy, which stands at its place on the course, rather than from the
        // template.
        endPoint = copy->endPoint->position();
    } else {
        eng::Log::Error("World: piece " + piece->name() + " has no end point; the next piece starts one tile on");
        endPoint += Vector3(0.0f, 0.0f, Var::tileLength);
    }
    if (trackParent) copy->transform()->SetParent(trackParent.get(), true);
    copy->gameObject()->SetActive(false);
    // Judged on the template finally used, so a flat request that became the finish line does not
    // count as flat.
    copy->canHaveRacer = canHaveRacer && piece == flatPiece.get();
    generatedPieces.push_back(copy);
    return copy;
}

// Draws a random piece, but first pays off the flat pieces the previous draw asked for: after a
// piece with buffersNeeded 2, the next two calls return flat ones.
TrackPiece* World::GetTrackPiece() {
    if (buffersNeeded > 0) {
        buffersNeeded -= 1;
        return flatPiece.get();
    }
    int count = static_cast<int>(allTrackPieces.size());
    if (count == 0) return flatPiece.get();
    TrackPiece* candidate = nullptr;
    // Ten tries to find a type other than the last one. If all fail, the last draw is used even
    // though it repeats the type, which keeps a pool of a single type from looping forever.
    for (int i = 0; i < 10; ++i) {
        candidate = allTrackPieces[static_cast<size_t>(eng::Random::Range(0, count))].get();
        if (candidate && candidate->Type != lastPieceType) {
            lastPieceType = candidate->Type;
            break;
        }
    }
    if (!candidate) return flatPiece.get();
    buffersNeeded = candidate->buffersNeeded;
    return candidate;
}

TrackPiece* World::GetEnvPiece() { return currentlevel ? currentlevel->environment.get() : nullptr; }

void World::GenerateEnvironmentPieces() {
    for (int i = 0; envEndPoint.z < endPoint.z; ++i) {
        float before = envEndPoint.z;
        if (i >= kMaxPieces || !GetEnvPiece()) {
            if (!GetEnvPiece() && currentlevel)
                eng::Log::Error("World: level " + currentlevel->name + " has no shore piece");
            return;
        }
        GenerateEnv(nullptr);
        // The negated test also catches a position that is not a number, and a call that laid
        // nothing and left the cursor where it was.
        if (!(envEndPoint.z > before)) {
            eng::Log::Error("World: the shore piece does not reach forward; the shore stops here");
            return;
        }
    }
}

void World::GenerateEnv(TrackPiece* piece) {
    if (!piece) piece = GetEnvPiece();
    if (!piece) return;
    // Keeps the template's own rotation, unlike track pieces, which are laid unrotated.
    TrackPiece* copy = eng::Instantiate(piece, envEndPoint, piece->transform()->rotation());
    if (!copy) return;
    if (copy->endPoint) envEndPoint = copy->endPoint->position();
    else envEndPoint += Vector3(0.0f, 0.0f, Var::tileLength);
    if (trackParent) copy->transform()->SetParent(trackParent.get(), true);
    copy->gameObject()->SetActive(false);
    if (cloudParent) BatchChildren(cloudParent->gameObject());
    generatedPieces.push_back(copy);
}

void World::GenerateCloud() {
    if (!currentlevel || currentlevel->clouds.empty()) return;
    auto& list = currentlevel->clouds;
    Cloud* tmpl = list[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(list.size())))].get();
    // Nothing has moved yet, so the caller may simply try again; its guard counts the attempt.
    if (!tmpl) return;
    float size = eng::Random::Range(0.8f, 1.2f);
    float side = eng::Random::value() > 0.5f ? -1.0f : 1.0f;
    int dx = eng::Random::Range(20, 40);
    int height = eng::Random::Range(40, 60);
    Cloud* cloud = eng::Instantiate(
        tmpl, Vector3(side * static_cast<float>(dx), static_cast<float>(height), cloudTrigger), eng::IdentityQuat());
    if (!cloud) return;
    clouds.push_back(cloud);
    if (cloudParent) cloud->transform()->SetParent(cloudParent.get(), true);
    // The side also mirrors the cloud: side -1 with size 1.1 gives a scale of (-1.1, 1.1, 1.1).
    cloud->transform()->SetLocalScale(Vector3(side, 1.0f, 1.0f) * size);
    // The next cloud lies 40 to 69 units further on. As the step is positive, the list stays in
    // the z order that CheckClouds relies on for stopping early.
    cloudTrigger += static_cast<float>(eng::Random::Range(40, 70));
    cloudEndPoint = cloud->transform()->position();
    cloud->gameObject()->SetActive(false);
    cloud->shown = false;
    cloud->killed = false;
}

void World::LateUpdate() {
    GameCamera* cam = The::gameCamera.get();
    if (!cam) return;
    Vector3 c = cam->transform()->position();
    bool normal = currentlevel && currentlevel->type == LevelData::Type::Normal;
    RacingControl* rc = The::racingControl.get();
    // Gone, killed and shown are for good: the walk starts after the run of such pieces at the
    // front, which holds every piece behind the camera.
    const size_t n = generatedPieces.size();
    auto settled = [](TrackPiece* p) { return !p || p->killed || p->shown; };
    if (piecesSettled_ > n) piecesSettled_ = 0;
    while (piecesSettled_ < n && settled(generatedPieces[piecesSettled_].get())) ++piecesSettled_;
    // The track's reach grows with the camera's height: at z 100 and height 10 it is 280, while
    // the shore's is 420.
    const float trackReach = c.z + 150.0f + 3.0f * c.y, shoreReach = c.z + 320.0f;
    auto reached = [&](TrackPiece* piece) {
        return piece->usageType == TrackPiece::UsageType::Track ? trackReach > piece->transform()->position().z
                                                                : shoreReach > piece->transform()->position().z;
    };
    auto show = [&](TrackPiece* piece) {
        if (piece->usageType == TrackPiece::UsageType::Track && normal && rc && rc->racerCount > 0 &&
            piece->canHaveRacer) {
            float z = piece->transform()->position().z;
            float end = piece->endPoint ? piece->endPoint->position().z : z;
            // A flat piece asks for a racer once its end passes the next step. With a distance of
            // 1200 and 6 racers the step is 200, so with 2 spawned the piece must end beyond 400.
            // The racerCount test above keeps the division from meeting zero.
            float step = enemySpwanDistance / static_cast<float>(rc->racerCount);
            if (end > step * static_cast<float>(rc->racersSpawned)) {
                float x = eng::Random::Range(-Var::trackWidth / 3.0f, Var::trackWidth / 3.0f);
                PlayerControl* player = The::player.get();
                float pz = player ? player->transform()->position().z : c.z;
                // Placed relative to the player, not to the piece, which only triggers the
                // request.
                RequestRacer(Vector3(x, 3.0f, pz + 150.0f + eng::Random::Range(-3.0f, -0.5f)));
            }
        }
        // This settles the piece, so it gets its chance of a racer just once.
        piece->shown = true;
        piece->gameObject()->SetActive(true);
    };
    OrderPieces();
    // Out of order, a piece beyond reach says nothing about those after it, so each unsettled one
    // is tested.
    if (!piecesInOrder_) {
        for (size_t i = piecesSettled_; i < n; ++i)
            if (TrackPiece* piece = generatedPieces[i].get(); !settled(piece) && reached(piece)) show(piece);
        CheckClouds();
        return;
    }
    // Each kind's pieces lie in course order and never move, and the reach is a bound on z: past
    // the first piece of a kind out of reach, none of that kind is reached. Each kind's walk
    // starts past its own settled front; the two kinds are taken in the order of the list, as
    // one walk of it would.
    size_t next[2];
    bool done[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
        const std::vector<uint32_t>& order = pieceOrder_[k];
        size_t& front = kindSettled_[k];
        while (front < order.size() && settled(generatedPieces[order[front]].get())) ++front;
        next[k] = front;
    }
    // Merges the two kinds by list index: track {0, 1, 4} and shore {2, 3} are visited as 0, 1, 2,
    // 3, 4. The sequence matters because show draws random numbers and reads racersSpawned.
    for (;;) {
        int k = -1;
        for (int j = 0; j < 2; ++j)
            if (!done[j] && next[j] < pieceOrder_[j].size() &&
                (k < 0 || pieceOrder_[j][next[j]] < pieceOrder_[k][next[k]]))
                k = j;
        if (k < 0) break;
        TrackPiece* piece = generatedPieces[pieceOrder_[k][next[k]++]].get();
        // The front stops at the first unsettled piece, so settled ones can still turn up behind
        // it.
        if (settled(piece)) continue;
        if (!reached(piece)) done[k] = true;
        else show(piece);
    }
    CheckClouds();
}

// The flag covers both kinds: one shore piece out of order clears it for the track too. The
// reference is to a member that is rebuilt when the list's size changes, so fetch it again after
// laying pieces. An index can lead to a piece that has gone since, so check the entry before use.
const std::vector<uint32_t>& World::PieceOrder(TrackPiece::UsageType usage, bool& inCourseOrder) {
    OrderPieces();
    inCourseOrder = piecesInOrder_;
    return pieceOrder_[usage == TrackPiece::UsageType::Track ? 0 : 1];
}

void World::OrderPieces() {
    const size_t n = generatedPieces.size();
    // Only the size is compared: replacing an entry in place or moving a piece goes unnoticed.
    if (n == piecesOrderedFor_) return;
    piecesOrderedFor_ = n;
    piecesInOrder_ = true;
    float lastZ[2] = {-std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()};
    for (auto& order : pieceOrder_) order.clear();
    // These fronts are positions in the orders just cleared, so they must start over with them.
    kindSettled_[0] = kindSettled_[1] = 0;
    for (size_t i = 0; i < n; ++i) {
        TrackPiece* piece = generatedPieces[i].get();
        if (!piece) continue;
        const int k = piece->usageType == TrackPiece::UsageType::Track ? 0 : 1;
        const float z = piece->transform()->position().z;
        // Equal z counts as in order; the negated test makes a z that is not a number count as out
        // of order.
        if (!(z >= lastZ[k])) piecesInOrder_ = false;
        lastZ[k] = z;
        pieceOrder_[k].push_back(static_cast<uint32_t>(i));
    }
}

void World::CheckClouds() {
    GameCamera* cam = The::gameCamera.get();
    if (!cam) return;
    float cz = cam->transform()->position().z;
    const size_t n = clouds.size();
    auto settled = [](Cloud* c) { return !c || c->killed; };  // for good, like the pieces'
    if (cloudsSettled_ > n) cloudsSettled_ = 0;
    while (cloudsSettled_ < n && settled(clouds[cloudsSettled_].get())) ++cloudsSettled_;
    if (n != cloudsOrderedFor_) {
        cloudsOrderedFor_ = n;
        cloudsInOrder_ = true;
        float lastZ = -std::numeric_limits<float>::infinity();
        for (auto& ref : clouds)
            if (Cloud* cloud = ref.get()) {
                const float z = cloud->transform()->position().z;
                if (!(z >= lastZ)) cloudsInOrder_ = false;
                lastZ = z;
            }
    }
    const float reach = cz + 500.0f;
    if (!cloudsInOrder_) {
        for (size_t i = cloudsSettled_; i < n; ++i)
            if (Cloud* cloud = clouds[i].get(); !settled(cloud)) CheckCloud(cloud, cz, reach);
        return;
    }
    // Laid in course order and never moved, and a cloud once shown stays shown: the shown ones
    // come first, and only those behind the camera go, a run at their front; of the rest only
    // those within reach come on, a run at theirs.
    if (cloudsShown_ < cloudsSettled_ || cloudsShown_ > n) cloudsShown_ = cloudsSettled_;
    while (cloudsShown_ < n && (settled(clouds[cloudsShown_].get()) || clouds[cloudsShown_]->shown)) ++cloudsShown_;
    // Hides the passed clouds and stops at the first one still ahead. With clouds at 0, 50, 100
    // and 600 and the camera at 60, the first two go and the third ends the loop.
    for (size_t i = cloudsSettled_; i < cloudsShown_; ++i) {
        Cloud* cloud = clouds[i].get();
        if (settled(cloud)) continue;
        if (!cloud->shown || !(cloud->transform()->position().z < cz)) break;
        CheckCloud(cloud, cz, reach);
    }
    for (size_t i = cloudsShown_; i < n; ++i) {
        Cloud* cloud = clouds[i].get();
        if (settled(cloud)) continue;
        // In the same example the reach is 560, so the cloud at 600 stays off and ends the walk.
        if (!(cloud->transform()->position().z < reach)) break;
        CheckCloud(cloud, cz, reach);
    }
}

// Takes a cloud one step per call, from hidden to shown to killed. A cloud already behind the
// camera when first checked is therefore shown for one call before it goes. After the kill, shown
// stays true, so the second branch cannot bring it back.
void World::CheckCloud(Cloud* cloud, float cz, float reach) {
    float z = cloud->transform()->position().z;
    if (cloud->shown) {
        if (z < cz) {
            cloud->gameObject()->SetActive(false);
            cloud->killed = true;
        }
    } else if (z < reach) {
        cloud->gameObject()->SetActive(true);
        cloud->shown = true;
    }
}

void World::BatchChildren(eng::GameObject* parent) {
    if (parent) eng::StaticBatching::Combine(parent);
}

// Gives an offset along y, not a place: x and z are zero. With the default arguments and curve, a
// point 1050 units from the camera has t 0.5 and sinks by 150; at 100 or nearer the offset is
// zero. Distance counts the same ahead and behind, and without a camera it is measured from z 0.
Vector3 World::GetHorizonAppearPosition(const Vector3& globalPos, float offset, float nearDistance,
                                        float farDistance) const {
    GameCamera* cam = The::gameCamera.get();
    float cz = cam ? cam->transform()->position().z : 0.0f;
    float d = std::abs(globalPos.z - cz);
    float t = eng::Mathf::InverseLerp(nearDistance, farDistance, d);
    return Vector3(0.0f, eng::Mathf::Lerp(0.0f, offset, objectAppearCurve.Evaluate(t)), 0.0f);
}
