#include "engine/anim/Animator.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/sequence/Routine.h"
#include "engine/sequence/Tween.h"
#include "engine/ui/CanvasSystem.h"

namespace eng {

// Every engine gets these modules, in the order the frame loop should drive them.
void InstallDefaultSystems(Engine& engine) {
    engine.AddSystem<InputSystem>(engine);
    engine.AddSystem<PhysicsWorld>();
    engine.AddSystem<Sequencer>(engine);
    engine.AddSystem<Tweener>(engine);
    engine.AddSystem<CanvasSystem>(engine);    // after input: pointer events in BeginFrame
    engine.AddSystem<AnimatorSystem>(engine);  // after sequences and tweens, before LateUpdate
    engine.AddSystem<AudioSystem>(engine);
}

}  // namespace eng
