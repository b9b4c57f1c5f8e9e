#pragma once
#include <vector>

#include "engine/core/NotCopied.h"
#include "engine/math/AnimationCurve.h"
#include "engine/math/Gradient.h"
#include "engine/render/Renderer.h"
#include "engine/render/StepAges.h"

namespace eng {

// A value that is either fixed or drawn between two ends for each new particle.
struct MinMaxFloat {
    float min = 0.0f, max = 0.0f;
    MinMaxFloat() = default;
    MinMaxFloat(float v) : min(v), max(v) {}
    MinMaxFloat(float a, float b) : min(a), max(b) {}
    bool constant() const { return min == max; }
};

enum class ParticleSystemSimulationSpace { Local, World };
enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };
enum class ParticleShape { Point, Cone, Sphere, Hemisphere, Box };
// How a particle's quad is laid: facing the camera; facing it but drawn out along the particle's
// motion (streaks of spray); or flat in the horizontal plane, drawn out along its motion there
// (foam lying on the water).
enum class ParticleRenderMode { Billboard, Stretched, Horizontal };

struct ParticleBurst {
    float time = 0.0f;  // seconds into the system's run
    int count = 10;
    int cycles = 1;          // how many times it fires
    float interval = 0.01f;  // seconds between cycles
};

struct Particle {
    Vector3 position{0.0f};  // in the simulation space
    Vector3 velocity{0.0f};
    float age = 0.0f;
    float lifetime = 1.0f;
    float size = 1.0f;
    float rotation = 0.0f;  // degrees, around the view axis
    Color color = color::white;
};

// Particles simulated on the CPU in game time, drawn as quads. The simulation draws its random
// numbers from eng::Random and nothing else does, so a run is the same with and without a
// window; a system marked `ownRandom` draws from a stream of its own instead, which leaves the
// game's source exactly where it was. Like the engine's other components it runs in Update while
// active.
class ParticleSystem : public Renderer {
    ENG_COMPONENT(ParticleSystem)
public:
    ParticleSystem() = default;
    // Copies the settings; the copy starts with no particles and not playing.
    ParticleSystem(const ParticleSystem& o) = default;

    struct MainModule {
        float duration = 5.0f;
        bool loop = true;
        float startDelay = 0.0f;
        MinMaxFloat startLifetime{5.0f};
        MinMaxFloat startSpeed{5.0f};
        MinMaxFloat startSize{1.0f};
        MinMaxFloat startRotation{0.0f};
        MinMaxGradient startColor{color::white};
        float gravityModifier = 0.0f;
        float drag = 0.0f;  // velocity lost per second, as a fraction
        ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
        float simulationSpeed = 1.0f;
        bool useUnscaledTime = false;
        bool playOnAwake = true;
        int maxParticles = 1000;
        // Looks only: draws from the particles' own random stream, never from the game's, so
        // adding or tuning such a system cannot change anything the game's draws decide.
        bool ownRandom = false;
    } main;

    struct EmissionModule {
        bool enabled = true;
        float rateOverTime = 10.0f;
        std::vector<ParticleBurst> bursts;
    } emission;

    struct ShapeModule {
        bool enabled = true;
        ParticleShape shapeType = ParticleShape::Cone;
        float angle = 25.0f;  // cone opening, degrees
        float radius = 1.0f;  // cone base, sphere
        Vector3 boxSize{1.0f};
    } shape;

    struct ColorOverLifetimeModule {
        bool enabled = false;
        Gradient color;  // multiplies the start colour, over each particle's life
    } colorOverLifetime;

    struct SizeOverLifetimeModule {
        bool enabled = false;
        AnimationCurve size;  // multiplies the start size, over each particle's life (0..1)
    } sizeOverLifetime;

    ParticleRenderMode renderMode = ParticleRenderMode::Billboard;
    // Stretched and Horizontal: the quad's length grows by this many sizes per metre a second of
    // the particle's speed.
    float speedStretch = 0.0f;

    // Starts (or resumes) the run; a system that is playing keeps going. Children's systems too
    // when asked (the usual way effects are built).
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, whether playing or not.
    void Emit(int count);
    // Advances the simulation by `seconds` of its own time (Update does this every frame).
    void Simulate(float seconds);

    // Playing: started and not stopped, including a finished one-shot whose particles still live.
    bool isPlaying() const { return run_.state == State::Playing; }
    bool isEmitting() const { return run_.state == State::Playing && run_.emitting; }
    bool isPaused() const { return run_.paused; }
    bool isStopped() const { return run_.state == State::Stopped && living() == 0; }
    bool IsAlive() const { return isPlaying() || living() != 0; }
    int particleCount() const { return static_cast<int>(living()); }
    // Seconds into the current loop.
    float time() const { return run_.time; }
    const std::vector<Particle>& particles() const {
        if (run_.tabled) WriteAges();
        return run_.particles;
    }

    Bounds bounds() const override;
    // World position of a particle.
    Vector3 WorldPosition(const Particle& p) const;
    // Colour and size of a particle now (start values times the over-lifetime modules).
    Color CurrentColor(const Particle& p) const;
    float CurrentSize(const Particle& p) const;
    // World velocity of a particle.
    Vector3 WorldVelocity(const Particle& p) const;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

protected:
    MaterialPtr DefaultMaterial() const override;

private:
    enum class State { Stopped, Playing };
    // `seen` as Seen() gives it: asked once per step.
    void Spawn(int count, bool seen);
    // False when this engine can never draw a picture (headless: no frames, no GL). Particles
    // then only age: their random draws are all still made, in the same order, so a run's
    // random sequence is the same whether anything is drawn or not.
    bool Seen() const;
    void EmitOver(float from, float to, bool seen);
    void EmitCarried(double slack, bool seen);  // the whole particles the rate has built up
    void EmitBursts(float from, float to, bool seen);
    void EmitStep(float dt, bool seen);
    void AgeEach(float dt, bool seen);  // every particle adds dt to its age, and moves when seen
    // Undrawn particles on a run of steps of one length keep only the step they were born on;
    // their ages are written, and the dead taken out, when someone reads them or the run ends.
    void AgeTabled(float dt);
    void RestartTable(float dt);
    void WriteAges() const;
    void DropDead() const;
    void LeaveTable();
    void LengthenDue(uint32_t steps);
    void ClearParticles();
    size_t living() const { return run_.particles.size() - run_.dead; }
    template <class Fn>
    void ForSelfAndChildren(bool withChildren, Fn&& fn);

    // The run: a copy starts with no particles and not playing.
    struct Run {
        State state = State::Stopped;
        bool paused = false;
        bool emitting = false;
        float time = 0.0f;
        float delayLeft = 0.0f;
        double emitCarry = 0.0;
        bool firstStep = true;
        std::vector<Particle> particles;

        struct Life {
            uint32_t born, dies;  // steps of the table's run
        };
        bool tabled = false;
        StepAges ages;
        std::vector<Life> lives;  // beside `particles` while tabled
        uint32_t step = 0;
        // While tabled, the dead stay in `particles` until they are many or someone looks.
        size_t dead = 0;
        // How many of the living die on each step to come, by step modulo its size (a power
        // of two longer than any living particle has left).
        std::vector<uint32_t> dueOn;
    };
    mutable NotCopied<Run> run_;
};

// A soft white disc (alpha falls off towards the edge): particles and blob shadows use it.
TexturePtr SoftDiscTexture();

}  // namespace eng
