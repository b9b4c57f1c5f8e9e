#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/core/Component.h"
#include "engine/core/EngineSystem.h"
#include "engine/core/Object.h"

namespace eng {

class Engine;

enum class AnimatorParameterType { Float, Int, Bool, Trigger };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Trigger;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    enum class Mode { Trigger, If, IfNot, Greater, Less, Equals, NotEqual };
    Mode mode = Mode::Trigger;
    std::string parameter;
    float threshold = 0.0f;
};

struct AnimatorTransition {
    std::string from;  // empty: from any state
    std::string to;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;                   // also wait until the state reached exitTime
    float exitTime = 1.0f;                      // normalised time of the source state
    float duration = 0.0f;                      // seconds of blending into the target
    bool canTransitionToSelf = false;           // any-state transitions only
};

struct AnimatorState {
    std::string name;
    AnimationClipPtr clip;  // null: an empty state that animates nothing (length 0)
    float speed = 1.0f;
    std::string speedParameter;  // optional float parameter multiplying the speed
};

// A small declarative state machine: parameters, states with one clip each, transitions.
// Shared (as a shared_ptr to const) by every animator that uses it.
class AnimatorController {
public:
    class TransitionBuilder {
    public:
        TransitionBuilder(AnimatorController& c, size_t index) : c_(&c), i_(index) {}
        TransitionBuilder& OnTrigger(const std::string& trigger);
        TransitionBuilder& WhenBool(const std::string& name, bool value);
        TransitionBuilder& WhenFloatGreater(const std::string& name, float threshold);
        TransitionBuilder& WhenFloatLess(const std::string& name, float threshold);
        TransitionBuilder& WhenInt(const std::string& name, int value, bool equal = true);
        // Leave when the source state reaches `normalizedTime` (1 = its end).
        TransitionBuilder& AtEnd(float normalizedTime = 1.0f);
        TransitionBuilder& Duration(float seconds);
        TransitionBuilder& ToSelf(bool allowed = true);

    private:
        AnimatorTransition& t() { return c_->transitions[i_]; }
        AnimatorController* c_;
        size_t i_;
    };

    std::string name;
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorState> states;
    std::vector<AnimatorTransition> transitions;  // checked in order, any-state ones first
    std::string defaultState;                     // empty: the first state

    AnimatorController& AddTrigger(const std::string& n);
    AnimatorController& AddBool(const std::string& n, bool defaultValue = false);
    AnimatorController& AddFloat(const std::string& n, float defaultValue = 0.0f);
    AnimatorController& AddInt(const std::string& n, int defaultValue = 0);
    AnimatorController& AddState(const std::string& n, AnimationClipPtr clip = nullptr, float speed = 1.0f);
    AnimatorController& AddState(const std::string& n, AnimationClip clip, float speed = 1.0f);
    // from "" = any state. Conditions declare their parameters as needed.
    TransitionBuilder AddTransition(const std::string& from, const std::string& to);

    const AnimatorState* FindState(std::string_view n) const;
    const AnimatorParameter* FindParameter(std::string_view n) const;
    const AnimatorState* defaultStatePtr() const;

private:
    void Declare(const std::string& n, AnimatorParameterType type);
};
using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

// Plays a controller on its object. Parameters are set by name; a name the controller does not
// have, or of another type, is ignored without a word (as the usual engines do). Animators run
// after every Update (with sequences and tweens), so LateUpdate sees this frame's pose.
// Switched off, an animator forgets its state and parameters (unless keepStateOnDisable) and
// starts again in the default state.
class Animator : public Component {
    ENG_COMPONENT(Animator)
public:
    enum class UpdateMode { Normal, UnscaledTime };

    AnimatorControllerPtr controller;
    UpdateMode updateMode = UpdateMode::Normal;
    float speed = 1.0f;
    bool keepStateOnDisable = false;

    Animator() = default;
    Animator(const Animator& o)
        : Component(o),
          controller(o.controller),
          updateMode(o.updateMode),
          speed(o.speed),
          keepStateOnDisable(o.keepStateOnDisable) {}

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetTrigger(std::string_view name) const;  // set and not yet consumed
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name) const;
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Jumps to a state at once (no transition) and shows its pose; unknown states are ignored.
    void Play(std::string_view stateName, int layer = 0, float normalizedTime = 0.0f);
    std::string currentStateName() const;
    bool IsInState(std::string_view stateName) const;
    bool isInTransition() const {
        EnsureController();
        return inTransition_;
    }
    // Time in the current state over its length (0..1 and on for looping or finished states).
    float normalizedTime() const;

    // Advances by `dt` seconds (the animator system calls this each frame with the scaled or
    // unscaled frame time times `speed`).
    void Advance(float dt);

private:
    struct Value {
        AnimatorParameterType type;
        float f = 0;
        int i = 0;
        bool b = false;
    };
    // The controller with its names resolved to indices, made once per controller bound: a
    // controller and its clips are not changed once an animator plays them.
    struct Plan {
        struct Condition {
            AnimatorCondition::Mode mode;
            int value;  // index into values_, -1: no such parameter
            float threshold;
        };
        struct Transition {
            const AnimatorTransition* source;
            int from;  // name of the source state (index of its first state), kAnyState or kNoState
            int to;    // likewise for the target
            const AnimatorState* target;
            uint32_t firstCondition, conditionCount;
        };
        static constexpr int kAnyState = -1, kNoState = -2;
        AnimatorControllerPtr controller;
        std::vector<int> stateName;  // per state: index of the first state of its name
        std::vector<float> length;   // per state: its clip's length
        std::vector<char> timed;     // per state: a transition from it waits on the clip's time
        std::vector<Transition> transitions;
        std::vector<Condition> conditions;
    };
    void MakePlan() const;
    int StateIndex(const AnimatorState* s) const { return static_cast<int>(s - bound_->states.data()); }
    float LengthOf(const AnimatorState* s) const { return s ? plan_.length[static_cast<size_t>(StateIndex(s))] : 0.0f; }
    bool Holds(const Plan::Condition& c) const;

    // State and parameters follow the controller: a new controller starts afresh (also when it
    // is only read).
    void EnsureController() const;
    void ResetToDefaults() const;
    Value* Find(std::string_view name, AnimatorParameterType type);
    void SetFlag(std::string_view name, AnimatorParameterType type, bool value);
    const Value* Find(std::string_view name, AnimatorParameterType type) const;
    const AnimatorTransition* PickTransition() const;
    void Begin(const AnimatorTransition& t);
    void Enter(const AnimatorState* s, float time);
    float StateSpeed(const AnimatorState* s) const;
    void FireEvents(const AnimatorState* s, float from, float to);
    void Apply();

    mutable AnimatorControllerPtr bound_;  // controller the values and state pointers belong to
    mutable std::vector<std::pair<std::string, Value>> values_;
    mutable const AnimatorState* current_ = nullptr;
    mutable const AnimatorState* previous_ = nullptr;  // source of a running transition
    mutable float stateTime_ = 0, previousTime_ = 0;
    mutable bool inTransition_ = false;
    mutable float transitionTime_ = 0, transitionDuration_ = 0;
    mutable std::vector<Vector4> blendFrom_;  // target values when the transition began, per track
    mutable Plan plan_;
    // A state held at the end of a clip that does not loop samples the same time every frame:
    // its values per track, kept from the first frame there.
    struct Held {
        Vector4 value;
        int mask;
    };
    // No transition left the state `quietState_` when the parameters were at `quietValues_`: with
    // no transition from it waiting on time, none can until a parameter changes.
    mutable uint64_t valuesVersion_ = 0;
    mutable const AnimatorState* quietState_ = nullptr;
    mutable uint64_t quietValues_ = 0;
    mutable const AnimatorState* heldState_ = nullptr;
    mutable std::vector<Held> held_;
};

// Drives every enabled animator after the Update callbacks.
class AnimatorSystem : public EngineSystem {
public:
    explicit AnimatorSystem(Engine& engine) : engine_(engine) {}
    void Register(Animator* a);
    void Unregister(Animator* a);
    void AfterUpdate() override;
    void OnSceneUnloaded() override;

private:
    Engine& engine_;
    std::vector<Ref<Animator>> animators_;
    // The list a frame advances (animators may come and go meanwhile), kept for the next frame
    // while `animators_` stays as it was: `listVersion_` grows with every change to it.
    std::vector<Ref<Animator>> advancing_;
    uint64_t listVersion_ = 0, advancingVersion_ = 0;
};

}  // namespace eng
