/*
 * Builds the boats in code: a template for each skin, the player's boat, the crown, and the parts
 * that boats share. A boat is put together in order: AddBoatHull gives it a body, AddBoatSkeleton
 * its points and holders, then come its own particles and sounds, and FinishBoatSkeleton closes
 * it. BuildPlayerBoat makes the player template this way and places a copy in the scene. Skins are
 * separate templates in the game logic's list, each with a model, a switched-off wreck and an
 * animator that reacts to a crash.
 */
#include "content/boats/BoatContent.h"

#include <glm/gtc/matrix_transform.hpp>

#include "content/BuildKit.h"
#include "content/DataFiles.h"
#include "content/boats/BoatData.h"
#include "content/boats/SkinModels.h"
#include "content/effects/EffectContent.h"
#include "content/sounds/SoundBank.h"
#include "engine/anim/AnimatorPresets.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/log/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/BlobShadow.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/MeshTools.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RibbonTrail.h"
#include "game/boats/CrashDebris.h"
#include "game/boats/PlayerControl.h"
#include "game/boats/RewardObject.h"
#include "game/core/GameLogic.h"
#include "game/core/ResourceManager.h"
#include "game/presentation/GameSound.h"
#include "game/shop/ShipSkin.h"

namespace content {
namespace {

// The wreck: the skin's own model broken into a few chunks that replace the hull when it
// crashes (the model itself shrinks away on "Crashed"). The chunks' boxes keep their sizes.
// `unbuilt` (a run that never draws) stands in for every chunk's look; the boxes stay.
GameObject* buildDebris(eng::Engine& e, GameObject* skin, const eng::MeshData& model, const SkinSpec& s,
                        const BoatSpec& b, const Tuning& t, const eng::MaterialPtr& material, const MeshPtr& unbuilt) {
    GameObject* holder = Child(e, skin, "Debris");
    // Switched off before the chunks are added, so their bodies and colliders are fully set up
    // before the wreck is ever shown. The skin keeps this object as its `colliderHolder`.
    holder->SetActive(false);
    struct Chunk {
        Vector3 pos, size;
        Vector4 color;
    };
    // Positions are relative to the skin, with positive z toward the bow: two chunks make up the
    // bow, one the stern, and the two smaller ones sit on top.
    const Chunk chunks[] = {
        {{-0.3f, -0.1f, 0.6f}, {0.55f, 0.4f, 1.0f}, s.body},    {{0.3f, -0.1f, 0.55f}, {0.5f, 0.35f, 0.9f}, s.body},
        {{0.0f, -0.1f, -0.7f}, {1.0f, 0.4f, 0.9f}, s.body},     {{0.1f, 0.25f, -0.1f}, {0.5f, 0.3f, 0.5f}, s.trim},
        {{-0.15f, 0.3f, 0.2f}, {0.3f, 0.25f, 0.35f}, s.detail},
    };
    std::vector<Vector3> centres;
    for (const Chunk& c : chunks) centres.push_back(c.pos);
    // `pieces` has to stay parallel to `chunks`, since the loop below pairs them by index. In a
    // run that never draws, the entries all point to the one shared mesh.
    std::vector<MeshPtr> pieces =
        unbuilt ? std::vector<MeshPtr>(centres.size(), unbuilt) : BreakSkinModel(model, centres);
    int i = 0;
    for (const Chunk& c : chunks) {
        std::string name = "Chunk" + std::to_string(i);
        GameObject* g = Child(e, holder, name.c_str(), c.pos);
        g->layer = LayerOr(t, "Debris", 0);
        auto* rb = g->AddComponent<eng::Rigidbody>();
        rb->mass = b.debrisMass;
        rb->angularDrag = 0.5f;
        auto* box = g->AddComponent<eng::BoxCollider>();
        box->size = c.size;
        auto* d = g->AddComponent<CrashDebris>();
        d->kick = b.debrisKick;
        d->spin = b.debrisSpin;
        MeshPtr m = pieces[static_cast<size_t>(i)];
        // A piece can come out of the break with no triangles. A flat-shaded box of the collider's
        // size and the chunk's colour then takes its place, so the collider does not move about
        // unseen. The `unbuilt` mesh is empty on purpose and must not set this off.
        if (m->indices.empty() && !unbuilt) {
            m = meshes::Box(c.size, c.color);
            meshes::FlatShade(*m);
        }
        Show(g, m, material);
        ++i;
    }
    return holder;
}

// The model shrinks away in a blink when the boat is wrecked and comes back when revived.
eng::AnimatorControllerPtr wreckController() {
    // A local static, so the controller is built on the first call and then shared by the skins.
    // It must therefore hold nothing that belongs to a single skin.
    static const eng::AnimatorControllerPtr controller = [] {
        auto ctl = std::make_shared<eng::AnimatorController>();
        ctl->name = "Wreck";
        // Holds the scale at 1, which is what brings the model back to full size after a revival.
        // Both clips find their target by the name "Model", so the child made in buildSkin must
        // keep that name.
        eng::AnimationClip afloat("Afloat");
        afloat.Scale(eng::AnimationCurve::Linear(0.0f, 1.0f, 0.01f, 1.0f), "Model");
        // This clip starts at 0.6 instead of 1, so the model loses size at once. Halfway, at 0.04
        // s, it is at about 0.3.
        eng::AnimationClip wrecked("Wrecked");
        // down to a speck, not to nothing: the transforms under it keep finite inverses
        wrecked.Scale(eng::AnimationCurve::Linear(0.0f, 0.6f, 0.08f, 0.001f), "Model");
        ctl->AddState("Afloat", std::move(afloat));
        ctl->AddState("Wrecked", std::move(wrecked));
        // The two transitions test opposite values of one flag, so the state follows "Crashed" in
        // both directions and a boat can be wrecked again after a revival.
        ctl->AddTransition("Afloat", "Wrecked").WhenBool("Crashed", true);
        ctl->AddTransition("Wrecked", "Afloat").WhenBool("Crashed", false);
        return eng::AnimatorControllerPtr(ctl);
    }();
    return controller;
}

// With `unbuilt` (a run that never draws) the model and the wreck's chunks are left unbuilt.
ShipSkin* buildSkin(eng::Engine& e, const SkinSpec& s, const BoatSpec& b, const Tuning& t,
                    const eng::MaterialPtr& material, const MeshPtr& unbuilt) {
    GameObject* root = e.CreateTemplate(s.name);
    auto* skin = root->AddComponent<ShipSkin>();
    skin->price = s.price;
    skin->shipTitle = s.title;
    skin->IsUnlockFromVideo = s.unlockFromVideo;
    skin->yOffset = s.yOffset;
    skin->bobFactor = s.bobFactor;
    skin->uiScale = s.uiScale;
    skin->uiOffset = s.uiOffset;

    SkinColors colors{s.body, s.trim, s.detail};
    // In a run that never draws this is the shared empty mesh, not null, so `*model` can still be
    // handed to buildDebris below.
    MeshPtr model = unbuilt ? unbuilt : BuildSkinModel(s.model, colors);
    Show(Child(e, root, "Model"), model, material);

    GameObject* front = Child(e, root, "front", s.front);
    front->transform()->SetLocalScale(Vector3(s.frontScale));
    GameObject* back = Child(e, root, "back", s.back);
    back->transform()->SetLocalScale(Vector3(s.backScale));
    skin->front = front->transform();
    skin->back = back->transform();
    // The wreck is broken out of the same mesh that was just shown, so the chunks match the skin's
    // shape and colours. It has to come after the model is built.
    skin->colliderHolder = buildDebris(e, root, *model, s, b, t, material, unbuilt);
    skin->animator = eng::AttachAnimator(root, wreckController(), eng::Animator::UpdateMode::Normal);
    return skin;
}

MeshPtr crownMesh() {
    const Vector4 gold{0.98f, 0.78f, 0.18f, 1.0f};
    const Vector4 ruby{0.9f, 0.15f, 0.25f, 1.0f};
    std::vector<meshes::Part> parts;
    parts.push_back({meshes::Cylinder(0.42f, 0.3f, 8, gold), glm::mat4(1.0f)});
    for (int i = 0; i < 5; ++i) {
        // Five spikes 72 degrees apart close the circle. For i = 1 the spike stands at x = 0.36 *
        // sin 72 = 0.34 and z = 0.36 * cos 72 = 0.11, a little inside the band's 0.42.
        float a = glm::radians(72.0f * static_cast<float>(i));
        glm::mat4 m = glm::translate(glm::mat4(1.0f), Vector3(std::sin(a) * 0.36f, 0.3f, std::cos(a) * 0.36f));
        parts.push_back({meshes::Cone(0.12f, 0.32f, 4, gold), m});
        // The ruby's offset is applied on top of the spike's matrix `m`, so it moves along with
        // its spike and ends up at height 0.3 + 0.2 = 0.5.
        parts.push_back({meshes::Sphere(0.06f, 0, ruby), glm::translate(m, Vector3(0.0f, 0.2f, 0.0f))});
    }
    MeshPtr mesh = meshes::MergeFlat(parts);
    mesh->name = "Crown";
    return mesh;
}

RewardObject* buildCrown(eng::Engine& e, const eng::MaterialPtr& material) {
    GameObject* root = e.CreateTemplate("Crown");
    auto* crown = root->AddComponent<RewardObject>();
    Show(Child(e, root, "Model", Vector3(0.0f, 0.2f, 0.0f)), crownMesh(), material);
    const GameSounds& sounds = SharedGameSounds();
    crown->getSound = sounds.getCrown;
    crown->loseSound = sounds.loseCrown;
    return crown;
}

// Shared start for the boat's particle systems. Nothing plays until it is told to, and world space
// leaves the particles behind where they were thrown out while the boat moves on. Looping is on,
// so a one-shot effect has to switch it off itself.
eng::ParticleSystem* particles(eng::Engine& e, GameObject* parent, const char* name, const Vector3& pos) {
    GameObject* g = Child(e, parent, name, pos);
    auto* ps = g->AddComponent<eng::ParticleSystem>();
    ps->main.playOnAwake = false;
    ps->main.loop = true;
    ps->main.simulationSpace = eng::ParticleSystemSimulationSpace::World;
    return ps;
}

// The scene's boat hierarchy (built as a template).
PlayerControl* buildPlayerTemplate(eng::Engine& e, const Tuning& t, const BoatSpec& b) {
    GameObject* root = e.CreateTemplate("Player");
    root->SetActive(false);  // its copy in the scene starts switched off too
    root->tag = "Player";
    AddBoatHull(root, b, b.mass);

    const GameSounds& sounds = SharedGameSounds();
    AddBoatLoop(root, sounds.engineHum, 0.0f);  // the engine hum: the player control finds it on the boat
    auto* player = root->AddComponent<PlayerControl>();

    // Needs the player component already on the root, because the skeleton fills the pawn's
    // fields. The particles below hang under the returned holder and not on the root.
    GameObject* contents = AddBoatSkeleton(e, player, b, 24.0f);

    eng::ParticleSystem* bubbles = particles(e, contents, "sinking", Vector3(0.0f));
    bubbles->main.startLifetime = eng::MinMaxFloat(0.5f, 1.0f);
    bubbles->main.startSpeed = eng::MinMaxFloat(0.5f, 1.2f);
    bubbles->main.startSize = eng::MinMaxFloat(0.15f, 0.35f);
    bubbles->emission.rateOverTime = 16.0f;
    player->sinkingParticles = bubbles;

    // A boost throws a plume of spray up and back off the stern (the same draws as ever: the
    // kinds of start values, the shape and the rate are what they were).
    eng::ParticleSystem* boost = particles(e, contents, "boost", Vector3(0.0f, 0.0f, -1.3f));
    // The half turn about y aims the spray at the stern, and the pitch of 35 degrees lifts it.
    boost->transform()->SetLocalRotation(eng::Euler(-35.0f, 180.0f, 0.0f));
    // Undoes the looping set by particles(). One second at 60 a second makes about 60 drops for
    // each boost.
    boost->main.loop = false;
    boost->main.duration = 1.0f;
    boost->main.startLifetime = eng::MinMaxFloat(0.35f, 0.6f);
    boost->main.startSpeed = eng::MinMaxFloat(4.0f, 8.0f);
    boost->main.startSize = eng::MinMaxFloat(0.1f, 0.22f);
    boost->main.gravityModifier = 1.3f;
    boost->emission.rateOverTime = 60.0f;
    boost->colorOverLifetime.enabled = true;
    // The colour stays white and only the alpha falls: from 1 to 0.9 over the first 60% of a
    // drop's life, then to 0. At 80% it is about 0.45.
    boost->colorOverLifetime.color = eng::Gradient({{eng::color::white, 0.0f}, {eng::color::white, 1.0f}},
                                                   {{1.0f, 0.0f}, {0.9f, 0.6f}, {0.0f, 1.0f}});
    boost->renderMode = eng::ParticleRenderMode::Stretched;
    boost->speedStretch = 0.45f;
    player->boostParticles.push_back(boost);

    // The wind gets a child object of its own, which keeps its audio source apart from the engine
    // hum on the root. The source starts disabled and is left for the player control to switch on.
    GameObject* wind = Child(e, root, "midAir");
    GameSound* windSound = AddBoatLoop(wind, sounds.wind, 0.1f);
    windSound->audioSource->SetEnabled(false);
    player->midAirSource = windSound;

    // Comes after the particles and the wind are attached, so the boat's layer is set on them as
    // well.
    FinishBoatSkeleton(e, player, 0.4f, LayerOr(t, "Boat", 0));
    return player;
}

}  // namespace

void BuildSkinCatalogue(eng::Engine& e, GameLogic* logic, const Tuning& tuning) {
    if (!logic) return;
    const BoatSpec& boat = LoadOnce("boats.json", &LoadBoatSpec);
    // One material serves the whole catalogue; the skins' colours go to the mesh builders instead.
    auto material = eng::Material::Create("Standard", "BoatStandard");
    // Null when the looks are drawn. Otherwise it is one empty mesh for the whole catalogue, and
    // buildSkin and buildDebris take a non-null value as the sign to skip the model work.
    MeshPtr unbuilt = LooksDrawn(e) ? nullptr : std::make_shared<eng::MeshData>();
    for (const SkinSpec& s : LoadOnce("skins.json", &LoadSkinSpecs))
        logic->shipSkins.push_back(buildSkin(e, s, boat, tuning, material, unbuilt));
}

eng::GameObject* BuildPlayerBoat(eng::Engine& e, const Tuning& tuning, ResourceManager* resources) {
    const BoatSpec& boat = LoadOnce("boats.json", &LoadBoatSpec);
    auto material = eng::Material::Create("Standard", "BoatStandard");
    PlayerControl* playerTemplate = buildPlayerTemplate(e, tuning, boat);
    RewardObject* crown = buildCrown(e, material);
    // Without a resource holder the templates are not recorded anywhere, but the scene still gets
    // its boat.
    if (resources) {
        resources->templates.player = playerTemplate;
        resources->templates.crownPawnReward = crown;
    }
    // The scene's boat is a copy, so the name and start position set below leave the template as
    // it was. The copy is still switched off here and wakes at its final position.
    GameObject* player = e.Instantiate(playerTemplate->gameObject());
    player->name = "Player";
    player->transform()->SetPosition(boat.startPosition);
    return player;
}

// The volume goes to both the audio source and the GameSound around it, so the two start out
// equal. The GameSound is returned with its source attached, which the wind set-up uses to disable
// the source.
GameSound* AddBoatLoop(eng::GameObject* g, const eng::AudioClipPtr& clip, float volume) {
    auto* src = g->AddComponent<eng::AudioSource>();
    src->clip = clip;
    src->loop = true;
    src->volume = volume;
    src->spatialBlend = 1.0f;
    src->minDistance = 5.0f;
    src->maxDistance = 60.0f;
    src->useTimeScale = true;
    auto* sound = g->AddComponent<GameSound>();
    sound->audioSource = src;
    sound->volume = volume;
    sound->destroyAfterPlayed = false;  // a boat's loop never removes the boat
    return sound;
}

void AddBoatHull(GameObject* root, const BoatSpec& b, float mass) {
    auto* rb = root->AddComponent<eng::Rigidbody>();
    rb->mass = mass;
    rb->drag = 0.0f;
    rb->angularDrag = b.angularDrag;
    rb->useGravity = true;
    // Leaves only rotation about x to the physics, so a collision can pitch the boat but cannot
    // spin it round or roll it over.
    rb->constraints = eng::RigidbodyConstraints::FreezeRotationY | eng::RigidbodyConstraints::FreezeRotationZ;
    rb->collisionDetectionMode =
        b.continuousCollision ? eng::CollisionDetectionMode::Continuous : eng::CollisionDetectionMode::Discrete;
    auto* capsule = root->AddComponent<eng::CapsuleCollider>();
    capsule->direction = 2;
    capsule->radius = b.capsuleRadius;
    capsule->height = b.capsuleHeight;
    // With no friction on the capsule and no linear drag on the body, the hull slides along
    // whatever it touches instead of catching on it.
    capsule->material.dynamicFriction = 0.0f;
    capsule->material.staticFriction = 0.0f;
}

GameObject* AddBoatSkeleton(eng::Engine& e, Pawn* pawn, const BoatSpec& b, float wakeRate) {
    // The pawn must already sit on its object, which becomes the root of the skeleton. Bow, stern
    // and info points hang on that root, while shadow, wake and graphics go under `contents`, so
    // moving `contents` leaves the three points in place.
    GameObject* root = pawn->gameObject();
    pawn->infoPointHeight = b.infoPointHeight;
    pawn->particleAmount = b.particleAmount;
    pawn->front = Child(e, root, "front", Vector3(0.0f, 0.0f, 1.1f))->transform();
    pawn->back = Child(e, root, "back", Vector3(0.0f, 0.0f, -1.1f))->transform();
    pawn->infoPoint = Child(e, root, "infoPoint", Vector3(0.0f, b.infoPointHeight, 0.0f))->transform();

    GameObject* contents = Child(e, root, "contents");
    pawn->contents = contents->transform();
    pawn->graphicsHolder = Child(e, contents, "graphicsHolder")->transform();
    pawn->pivot = Child(e, contents, "pivot")->transform();
    pawn->localParticleSpace = Child(e, contents, "localParticleSpace")->transform();

    GameObject* shadow = Child(e, contents, "shadow");
    pawn->shadow = Show(shadow, eng::BlobShadowMesh(1.3f), eng::BlobShadowMaterial(0.35f));
    shadow->SetActive(false);

    // The wake starts at the underside of the capsule, one radius below the boat's centre, and 0.1
    // behind the stern point at -1.1.
    content::WakeParts wake = content::BuildWake(e, contents, Vector3(0.0f, -b.capsuleRadius, -1.2f), wakeRate);
    pawn->backWaveParticles = wake.spray;
    pawn->foamTrail = wake.foam;
    pawn->foamChurn = wake.churn;
    return contents;
}

void FinishBoatSkeleton(eng::Engine& e, Pawn* pawn, float waterVolume, int layer) {
    GameObject* root = pawn->gameObject();
    // The water sound's child is created before the layer is set, so it is covered too. Anything
    // attached to the boat after this call has to be given its layer separately.
    pawn->waterSource = AddBoatLoop(Child(e, root, "water"), SharedGameSounds().water, waterVolume);
    SetLayerDeep(root, layer);
}

}  // namespace content
