/*
 * Simulates particles on the CPU and works out their world position, colour, size and bounds. Each
 * Simulate first ages what is alive, then emits over the same stretch of time. Ages are kept in
 * one of two ways: added up in each particle, or, when nothing can be drawn, derived from a shared
 * step count, with the dead counted but left in the list for a while. Code that reads
 * run_.particles must allow for that second way by going through living(), DropDead or WriteAges.
 */
#include "engine/render/ParticleSystem.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/math/Random.h"
#include "engine/physics/Physics.h"
#include "engine/render/RenderSystem.h"

namespace eng {

namespace {
constexpr float kPi = 3.14159265358979f;

// A constant range makes no draw, so turning a fixed setting into a range shifts the draws that
// come after it.
float sample(const MinMaxFloat& v) { return v.constant() ? v.min : Random::Range(v.min, v.max); }

// The stream `ownRandom` systems draw from; seeded once, so a launch's looks are the same every time.
Random::State& ownStream() {
    // Seeding goes through the global generator, so the game's state is saved first and put back
    // afterwards.
    static Random::State s = [] {
        Random::State game = Random::GetState();
        Random::InitState(0x5eaf0a11u);
        Random::State own = Random::GetState();
        Random::SetState(game);
        return own;
    }();
    return s;
}

// A system never empty for this many steps goes back to adding each particle's age.
constexpr uint32_t kLongestTabledRun = 1u << 28;

bool twoSided(const MinMaxGradient& g) {
    return g.mode == MinMaxGradient::Mode::TwoColors || g.mode == MinMaxGradient::Mode::TwoGradients;
}
}  // namespace

template <class Fn>
void ParticleSystem::ForSelfAndChildren(bool withChildren, Fn&& fn) {
    // Without a game object there is no hierarchy to walk, so only this system is visited.
    if (!withChildren || !gameObject()) {
        fn(this);
        return;
    }
    for (ParticleSystem* p : gameObject()->GetComponentsInChildren<ParticleSystem>(true)) fn(p);
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem* p) {
        // Cleared before the early return, so Play on a paused run resumes it without resetting
        // its clock.
        p->run_.paused = false;
        if (p->run_.state == State::Playing) return;
        p->run_.state = State::Playing;
        p->run_.emitting = true;
        p->run_.time = 0.0f;
        p->run_.delayLeft = std::max(p->main.startDelay, 0.0f);
        p->run_.emitCarry = 0.0;
    });
}

// With StopEmitting the living particles carry on, since Simulate keeps working until living()
// reaches zero.
void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForSelfAndChildren(withChildren, [behavior](ParticleSystem* p) {
        p->run_.state = State::Stopped;
        p->run_.emitting = false;
        p->run_.paused = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) p->ClearParticles();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem* p) { p->run_.paused = true; });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem* p) { p->ClearParticles(); });
}

void ParticleSystem::Emit(int count) {
    if (count > 0) Spawn(count, Seen());
}

void ParticleSystem::OnEnable() {
    if (main.playOnAwake) Play(false);
}

void ParticleSystem::OnDisable() {
    run_.state = State::Stopped;
    run_.emitting = false;
    run_.paused = false;
    ClearParticles();
}

void ParticleSystem::ClearParticles() {
    run_.particles.clear();
    run_.lives.clear();
    run_.dead = 0;
    // These counts belong to particles that are now gone. Left in place, AgeTabled would add them
    // to `dead` and living() would wrap below zero.
    std::fill(run_.dueOn.begin(), run_.dueOn.end(), 0u);
}

// Const because bounds() and particles() need it, which works as run_ is mutable. `particles` and
// `lives` are compacted together because they are matched by index. Outside the table `dead` is
// zero, so the empty `lives` is not touched.
void ParticleSystem::DropDead() const {
    Run& r = run_;
    if (r.dead == 0) return;
    Particle* data = r.particles.data();
    Run::Life* lives = r.lives.data();
    const size_t n = r.particles.size();
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        // A particle born on step 10 with 3 steps to live has dies = 13 and goes once the step
        // count is 13, the same step on which AgeTabled counts it as dead.
        if (lives[i].dies <= r.step) continue;
        if (kept != i) {
            data[kept] = data[i];
            lives[kept] = lives[i];
        }
        ++kept;
    }
    r.particles.resize(kept);
    r.lives.resize(kept);
    r.dead = 0;
}

void ParticleSystem::WriteAges() const {
    DropDead();
    Run& r = run_;
    for (size_t i = 0; i < r.particles.size(); ++i) r.particles[i].age = r.ages.At(r.step - r.lives[i].born);
}

void ParticleSystem::LeaveTable() {
    // The ages must be written before `lives` is cleared, because the birth steps are their only
    // record. AgeEach then adds on from the written values.
    if (!run_.tabled) return;
    WriteAges();
    run_.tabled = false;
    run_.lives.clear();
    run_.dueOn.clear();
}

void ParticleSystem::LengthenDue(uint32_t steps) {
    Run& r = run_;
    // The table is a ring whose size must be a power of two for the mask to act as a modulo, and
    // greater than `steps` so that two coming death steps cannot share a slot. For 100 steps, 64
    // grows to 128.
    size_t size = std::max<size_t>(64, r.dueOn.size());
    while (size <= steps) size *= 2;
    // Counts are rebuilt from `lives` rather than copied, since a step's slot depends on the size:
    // step 70 is slot 6 of 64 but slot 70 of 128.
    r.dueOn.assign(size, 0u);
    for (const Run::Life& l : r.lives)
        if (l.dies > r.step) ++r.dueOn[l.dies & (size - 1)];
}

// A run starts over whenever the system is empty: its step count cannot run out. All that were
// due have died, so nothing is left due.
void ParticleSystem::RestartTable(float dt) {
    Run& r = run_;
    r.particles.clear();
    r.lives.clear();
    r.dead = 0;
    if (r.ages.dt() != dt) r.ages.Reset(dt);
    r.step = 0;
}

// One step of the table's run: no particle needs an add, and those whose last step this was
// are counted out (they leave the list in a batch, the others keep their order).
void ParticleSystem::AgeTabled(float dt) {
    Run& r = run_;
    if (living() == 0) {
        RestartTable(dt);
        return;
    }
    ++r.step;
    if (r.dueOn.empty()) return;
    uint32_t& due = r.dueOn[r.step & (r.dueOn.size() - 1)];
    r.dead += due;
    // The slot is emptied because it comes round again: in a ring of 64, slot 5 serves step 5 and
    // then step 69.
    due = 0;
    // Waiting until more than half are dead means a pass removes more than it keeps. Of 10
    // particles, 5 dead stay in the list and a sixth triggers the clean-up.
    if (r.dead * 2 > r.particles.size()) DropDead();
}

bool ParticleSystem::Seen() const {
    Engine* engine = gameObject() ? gameObject()->engine() : nullptr;
    RenderSystem* rs = engine ? engine->GetSystem<RenderSystem>() : nullptr;
    // With no engine or no render system the answer is true, so such a system is simulated in
    // full.
    return !rs || rs->canDraw();
}

void ParticleSystem::Update() {
    if (run_.state != State::Playing && living() == 0) return;  // idle: as Simulate would
    Simulate(main.useUnscaledTime ? Time::unscaledDeltaTime() : Time::deltaTime());
}

void ParticleSystem::Simulate(float seconds) {
    if (run_.paused || !std::isfinite(seconds)) return;
    // A negative speed counts as zero, which freezes the system just as a pause does.
    float dt = seconds * std::max(main.simulationSpeed, 0.0f);
    if (dt <= 0.0f) return;
    if (run_.state != State::Playing && living() == 0) return;  // nothing to move or emit

    // Age the living particles first; the new ones start where they are born.
    const bool seen = Seen();
    // The table holds ages for steps of one length only, so a changed dt ends the run. AgeEach
    // then takes over until the system is empty again.
    if (run_.tabled && (seen || run_.ages.dt() != dt || run_.step >= kLongestTabledRun)) LeaveTable();
    // Undrawn and empty: a run of tabled steps can start (it lasts while the steps keep their length).
    if (!run_.tabled && !seen && run_.particles.empty()) run_.tabled = true;
    if (run_.tabled) AgeTabled(dt);
    else AgeEach(dt, seen);
    EmitStep(dt, seen);
}

// Those past their lifetime go in the same pass as the aging, the others keep their order.
void ParticleSystem::AgeEach(float dt, bool seen) {
    std::vector<Particle>& ps = run_.particles;
    Particle* data = ps.data();
    const size_t n = ps.size();
    size_t kept = 0;
    auto age = [&](auto&& move) {
        size_t i = 0;
        for (; i < n; ++i) {  // until the first one to go: nothing moves up
            move(data[i]);
            if (data[i].age >= data[i].lifetime) break;
        }
        kept = i;
        // Starts one past the first dead particle, whose slot is the first to be overwritten. If
        // none died, i equals n, `kept` is n and this loop does nothing.
        for (++i; i < n; ++i) {
            move(data[i]);
            if (data[i].age >= data[i].lifetime) continue;
            data[kept++] = data[i];
        }
    };
    if (seen) {
        Vector3 g = Physics::gravity() * main.gravityModifier;
        // Gravity is a world direction, so for particles stored in local space it is turned into
        // the object's frame.
        if (main.simulationSpace == ParticleSystemSimulationSpace::Local && gameObject())
            g = glm::inverse(transform()->rotation()) * g;
        // With drag 0.5 and dt 0.1 a particle keeps 0.95 of its velocity. The clamp makes a very
        // large drag stop it rather than reverse it.
        float keep = std::max(0.0f, 1.0f - std::max(main.drag, 0.0f) * dt);
        age([&](Particle& p) {
            p.age += dt;
            p.velocity += g * dt;
            p.velocity *= keep;
            p.position += p.velocity * dt;
        });
    } else {
        age([dt](Particle& p) { p.age += dt; });
    }
    if (kept < n) ps.resize(kept);
}

void ParticleSystem::EmitStep(float dt, bool seen) {
    if (run_.state == State::Playing && run_.emitting) {
        float t = dt;
        // Only what is left after the delay emits: a delay of 0.3 inside a step of 0.5 leaves 0.2.
        if (run_.delayLeft > 0.0f) {
            float used = std::min(run_.delayLeft, t);
            run_.delayLeft -= used;
            t -= used;
        }
        // The floor avoids loops of no length. At 0.001 s a loop, the guard of 1000 rounds covers
        // about one second, and the rest of a longer step is dropped.
        float duration = std::max(main.duration, 0.001f);
        // Several loops may pass in one long step; each gets its rate and its bursts.
        for (int guard = 0; t > 0.0f && guard < 1000; ++guard) {
            // The step is cut at the end of the loop. With duration 5, time 4.9 and 0.3 to go, the
            // pieces are 4.9 to 5 and then 0 to 0.2.
            float end = std::min(run_.time + t, duration);
            float step = end - run_.time;
            EmitOver(run_.time, end, seen);
            t -= step;
            run_.time = end;
            if (run_.time >= duration) {
                if (main.loop) {
                    run_.time = 0.0f;
                } else {
                    run_.emitting = false;
                    break;
                }
            }
            // A duration shortened during play, or a remainder too small to change the float time,
            // gives a step that is not positive; going on would make no progress.
            if (step <= 0.0f) break;
        }
    }
    // A one-shot counts as playing until its last particle has died.
    if (run_.state == State::Playing && !run_.emitting && living() == 0) run_.state = State::Stopped;
}

void ParticleSystem::EmitOver(float from, float to, bool seen) {
    if (!emission.enabled) return;
    if (emission.rateOverTime > 0.0f && std::isfinite(emission.rateOverTime)) {
        run_.emitCarry += static_cast<double>(emission.rateOverTime) * static_cast<double>(to - from);
        // A little slack so that 60 steps of 1/60 s at 10 per second make exactly 10. Below one
        // there is nothing to emit, and no floor to take.
        double slack = run_.emitCarry + 1e-4;
        if (slack >= 1.0) EmitCarried(slack, seen);
    }
    if (!emission.bursts.empty()) EmitBursts(from, to, seen);
}

void ParticleSystem::EmitCarried(double slack, bool seen) {
    double n = std::floor(slack);
    // The slack can round up past what was carried: 0.99995 becomes 1.00005 and emits one, which
    // would leave a negative carry without the clamp.
    run_.emitCarry = std::max(0.0, run_.emitCarry - n);
    // The cap keeps the cast within int range; Spawn then limits the count to the room left.
    Spawn(static_cast<int>(std::min(n, 1e6)), seen);
}

void ParticleSystem::EmitBursts(float from, float to, bool seen) {
    for (const ParticleBurst& b : emission.bursts) {
        int cycles = std::max(b.cycles, 1);
        for (int k = 0; k < cycles; ++k) {
            float at = b.time + static_cast<float>(k) * std::max(b.interval, 0.0f);
            // The window is half open, so a burst that falls on the border between two steps fires
            // once. Time 2, 3 cycles and interval 0.5 fire at 2, 2.5 and 3; a burst exactly at the
            // duration does not fire.
            if (at >= from && at < to) Spawn(b.count, seen);
        }
    }
}

void ParticleSystem::Spawn(int count, bool seen) {
    // Counts the living, not the list size, so the dead awaiting removal take no room. With 990 of
    // 1000 alive, a request for 50 gives 10, and the refused 40 make no draws.
    int room = std::max(main.maxParticles, 0) - static_cast<int>(living());
    count = std::min(count, room);
    if (count <= 0) return;
    if (seen) LeaveTable();
    // The own stream is swapped into the global generator for the whole batch and swapped back at
    // the end. A return added in between would leave the game on the wrong stream.
    std::optional<Random::State> game;
    if (main.ownRandom) {
        game = Random::GetState();
        Random::SetState(ownStream());
    }
    float runFraction = std::clamp(run_.time / std::max(main.duration, 0.001f), 0.0f, 1.0f);
    bool world = main.simulationSpace == ParticleSystemSimulationSpace::World && gameObject();
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.lifetime = std::max(sample(main.startLifetime), 0.0f);
        // Drawn even when unseen, where it goes unused, to keep the sequence of draws the same.
        // The order of the draws matters too: moving one changes the values particles get.
        float speed = sample(main.startSpeed);
        p.size = std::max(sample(main.startSize), 0.0f);
        p.rotation = sample(main.startRotation);
        float colourPick = twoSided(main.startColor) ? Random::value() : 0.0f;
        if (seen) p.color = main.startColor.Evaluate(runFraction, colourPick);

        // These defaults stand for a Point or a disabled shape: born at the origin and moving
        // along +z. Box changes only the position.
        Vector3 pos(0.0f), dir(0.0f, 0.0f, 1.0f);
        if (shape.enabled) {
            switch (shape.shapeType) {
                case ParticleShape::Point: break;
                case ParticleShape::Cone: {
                    float a = Random::Range(0.0f, 360.0f) * kPi / 180.0f;
                    // The square root spreads particles evenly over the disc: a draw of 0.25 gives
                    // r = 0.5, so a quarter of them land within half the radius, which holds a
                    // quarter of the area.
                    float r = std::sqrt(Random::value());
                    if (!seen) break;
                    pos = Vector3(std::cos(a), std::sin(a), 0.0f) * (shape.radius * r);
                    // The tilt grows from the axis outwards: with a 25 degree angle, r = 0.5 leans
                    // 12.5 degrees and the rim the full 25.
                    float tilt = std::clamp(shape.angle, 0.0f, 90.0f) * r * kPi / 180.0f;
                    dir = Vector3(std::cos(a) * std::sin(tilt), std::sin(a) * std::sin(tilt), std::cos(tilt));
                    break;
                }
                case ParticleShape::Sphere:
                case ParticleShape::Hemisphere: {
                    // An even draw of z, with an even angle around it, covers the sphere's surface
                    // evenly.
                    float z = Random::Range(-1.0f, 1.0f);
                    float phi = Random::Range(0.0f, 360.0f) * kPi / 180.0f;
                    if (!seen) {
                        Random::value();  // the distance from the centre
                        break;
                    }
                    float s = std::sqrt(std::max(0.0f, 1.0f - z * z));
                    // Folding the lower half upwards costs no extra draw. `s` is already worked
                    // out and depends on z squared, so the direction keeps unit length.
                    if (shape.shapeType == ParticleShape::Hemisphere) z = std::fabs(z);
                    dir = Vector3(s * std::cos(phi), s * std::sin(phi), z);
                    pos = dir * (shape.radius * Random::value());
                    break;
                }
                case ParticleShape::Box:
                    // One draw per statement: compilers order draws inside one expression differently.
                    pos.z = Random::Range(-0.5f, 0.5f);
                    pos.y = Random::Range(-0.5f, 0.5f);
                    pos.x = Random::Range(-0.5f, 0.5f);
                    pos *= shape.boxSize;
                    break;
            }
        }
        if (!seen) {
            if (run_.tabled) {
                uint32_t steps = run_.ages.StepsToReach(p.lifetime);
                // This lifetime does not fit the table, so those already stored get real ages.
                // This particle and the rest of the batch are then added without a `lives` entry,
                // as `tabled` is now false.
                if (steps == StepAges::kTooFar) {
                    LeaveTable();
                } else {
                    uint32_t dies = run_.step + steps;
                    // Must come before the push: LengthenDue recounts from `lives`, so a particle
                    // already in there would be counted twice by the increment below.
                    if (steps >= run_.dueOn.size()) LengthenDue(steps);
                    run_.lives.push_back({run_.step, dies});
                    ++run_.dueOn[dies & (run_.dueOn.size() - 1)];
                }
            }
            run_.particles.push_back(p);
            continue;
        }
        p.velocity = dir * speed;
        p.position = pos;
        // Converted once at birth, so world particles stay behind when the object moves. The
        // velocity is only rotated, so the object's scale does not change the speed.
        if (world) {
            p.position = transform()->TransformPoint(pos);
            p.velocity = transform()->rotation() * p.velocity;
        }
        run_.particles.push_back(p);
    }
    if (game) {
        ownStream() = Random::GetState();
        Random::SetState(*game);
    }
}

Vector3 ParticleSystem::WorldPosition(const Particle& p) const {
    if (main.simulationSpace == ParticleSystemSimulationSpace::World || !gameObject()) return p.position;
    return Vector3(transform()->localToWorldMatrix() * Vector4(p.position, 1.0f));
}

Vector3 ParticleSystem::WorldVelocity(const Particle& p) const {
    if (main.simulationSpace == ParticleSystemSimulationSpace::World || !gameObject()) return p.velocity;
    return transform()->rotation() * p.velocity;
}

Color ParticleSystem::CurrentColor(const Particle& p) const {
    if (!colorOverLifetime.enabled) return p.color;
    // A lifetime of zero is taken as the end of life, which avoids a division by zero.
    float t = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
    return p.color * colorOverLifetime.color.Evaluate(t);
}

float ParticleSystem::CurrentSize(const Particle& p) const {
    if (!sizeOverLifetime.enabled || sizeOverLifetime.size.length() == 0) return p.size;
    float t = p.lifetime > 0.0f ? p.age / p.lifetime : 1.0f;
    return p.size * std::max(sizeOverLifetime.size.Evaluate(t), 0.0f);
}

Bounds ParticleSystem::bounds() const {
    Bounds b;
    // The dead must go first or they would widen the box. Ages play no part here, so WriteAges is
    // not needed.
    DropDead();
    if (run_.particles.empty()) {
        b.center = gameObject() ? transform()->position() : Vector3(0.0f);
        return b;
    }
    float biggest = 0.0f;
    Vector3 lo(0.0f), hi(0.0f);
    bool first = true;
    const bool stretched = renderMode != ParticleRenderMode::Billboard && speedStretch > 0.0f;
    for (const Particle& p : run_.particles) {
        Vector3 w = WorldPosition(p);
        lo = first ? w : glm::min(lo, w);
        hi = first ? w : glm::max(hi, w);
        first = false;
        // With size 0.5, stretch 0.1 and speed 10 the reach is 0.5 * (1 + 1) = 1. The largest
        // reach pads the whole box, scaled by the object's largest axis.
        float reach = stretched ? p.size * (1.0f + speedStretch * glm::length(p.velocity)) : p.size;
        biggest = std::max(biggest, reach);
    }
    Vector3 s = gameObject() ? glm::abs(transform()->lossyScale()) : Vector3(1.0f);
    float pad = biggest * std::max(s.x, std::max(s.y, s.z));
    b.SetMinMax(lo - Vector3(pad), hi + Vector3(pad));
    return b;
}

MaterialPtr ParticleSystem::DefaultMaterial() const {
    // One material is made on first use and shared by the systems that fall back on it, so a
    // change to it shows in them all.
    static MaterialPtr m = [] {
        MaterialPtr mat = Material::Create("Particles", "Default-Particle");
        mat->SetMainTexture(SoftDiscTexture());
        return mat;
    }();
    return m;
}

TexturePtr SoftDiscTexture() {
    static TexturePtr t = [] {
        auto tex = std::make_shared<Texture>();
        tex->name = "SoftDisc";
        tex->width = tex->height = 64;
        tex->pixels.resize(64 * 64 * 4);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Measured at pixel centres, so the disc is symmetric: column 0 gives -0.984 and
                // column 63 gives +0.984.
                float dx = (static_cast<float>(x) + 0.5f) / 32.0f - 1.0f;
                float dy = (static_cast<float>(y) + 0.5f) / 32.0f - 1.0f;
                float d = std::sqrt(dx * dx + dy * dy);
                // Alpha is full up to d = 0.55 and reaches zero at d = 1; halfway, at 0.775, it is
                // 0.5. The next line eases both ends of the ramp.
                float a = std::clamp((1.0f - d) / 0.45f, 0.0f, 1.0f);
                a = a * a * (3.0f - 2.0f * a);
                uint8_t* px = tex->at(x, y);
                // The colour stays white even where alpha is zero, so texture filtering does not
                // bring a dark fringe into the edge.
                px[0] = px[1] = px[2] = 255;
                px[3] = static_cast<uint8_t>(std::lround(a * 255.0f));
            }
        return tex;
    }();
    return t;
}

}  // namespace eng
