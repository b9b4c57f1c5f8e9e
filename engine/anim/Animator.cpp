/*
 * Plays a controller's states on a game object: time advances, clip events fire, the pose is
 * written, and transitions choose the next state. A controller is a description filled through
 * chained calls; an animator keeps its own parameter values and a plan in which names are already
 * resolved to indices. Each frame the system hands a time step to its registered animators.
 * Swapping the controller is noticed lazily and resets the animator, so the entry points that use
 * the values or the state check for it first. The plan and the current state point into the
 * controller's lists, so a controller must not be edited once an animator has bound it.
 */
#include "engine/anim/Animator.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"

namespace eng {

// ---------------------------------------------------------------- controller

void AnimatorController::Declare(const std::string& n, AnimatorParameterType type) {
    // The first declaration of a name fixes its type; later ones with another type change nothing.
    // This lets transitions declare the parameters they test without clashing with an explicit Add
    // call.
    if (FindParameter(n)) return;
    AnimatorParameter p;
    p.name = n;
    p.type = type;
    parameters.push_back(p);
}

AnimatorController& AnimatorController::AddTrigger(const std::string& n) {
    Declare(n, AnimatorParameterType::Trigger);
    return *this;
}
// The default is set in a second step, so it also reaches a parameter that a transition has
// declared earlier.
AnimatorController& AnimatorController::AddBool(const std::string& n, bool defaultValue) {
    Declare(n, AnimatorParameterType::Bool);
    for (auto& p : parameters)
        if (p.name == n) p.defaultBool = defaultValue;
    return *this;
}
AnimatorController& AnimatorController::AddFloat(const std::string& n, float defaultValue) {
    Declare(n, AnimatorParameterType::Float);
    for (auto& p : parameters)
        if (p.name == n) p.defaultFloat = defaultValue;
    return *this;
}
AnimatorController& AnimatorController::AddInt(const std::string& n, int defaultValue) {
    Declare(n, AnimatorParameterType::Int);
    for (auto& p : parameters)
        if (p.name == n) p.defaultInt = defaultValue;
    return *this;
}

// Names are not checked for duplicates. Lookups by name return the first state added under a name.
AnimatorController& AnimatorController::AddState(const std::string& n, AnimationClipPtr clip, float speed) {
    AnimatorState s;
    s.name = n;
    s.clip = std::move(clip);
    s.speed = speed;
    states.push_back(std::move(s));
    return *this;
}

AnimatorController& AnimatorController::AddState(const std::string& n, AnimationClip clip, float speed) {
    return AddState(n, std::make_shared<const AnimationClip>(std::move(clip)), speed);
}

AnimatorController::TransitionBuilder AnimatorController::AddTransition(const std::string& from,
                                                                        const std::string& to) {
    AnimatorTransition t;
    t.from = from;
    t.to = to;
    // Any-state transitions are checked before the others.
    if (from.empty()) {
        // Finds the end of the any-state group at the front of the list. Inserting there keeps
        // that group in the order added, and list order is priority: the first transition that
        // passes is taken.
        auto it = std::find_if(transitions.begin(), transitions.end(), [](const auto& x) { return !x.from.empty(); });
        // The index is taken before the insertion, which invalidates the iterator. It is a
        // position at this moment: a later any-state transition pushes the ordinary ones back by
        // one, so finish configuring one transition before adding the next.
        size_t index = static_cast<size_t>(it - transitions.begin());
        transitions.insert(it, std::move(t));
        return TransitionBuilder(*this, index);
    }
    transitions.push_back(std::move(t));
    return TransitionBuilder(*this, transitions.size() - 1);
}

using TB = AnimatorController::TransitionBuilder;
TB& TB::OnTrigger(const std::string& trigger) {
    c_->Declare(trigger, AnimatorParameterType::Trigger);
    t().conditions.push_back({AnimatorCondition::Mode::Trigger, trigger, 0.0f});
    return *this;
}
TB& TB::WhenBool(const std::string& n, bool value) {
    c_->Declare(n, AnimatorParameterType::Bool);
    t().conditions.push_back({value ? AnimatorCondition::Mode::If : AnimatorCondition::Mode::IfNot, n, 0.0f});
    return *this;
}
TB& TB::WhenFloatGreater(const std::string& n, float threshold) {
    c_->Declare(n, AnimatorParameterType::Float);
    t().conditions.push_back({AnimatorCondition::Mode::Greater, n, threshold});
    return *this;
}
TB& TB::WhenFloatLess(const std::string& n, float threshold) {
    c_->Declare(n, AnimatorParameterType::Float);
    t().conditions.push_back({AnimatorCondition::Mode::Less, n, threshold});
    return *this;
}
// The value is kept as a float like the other thresholds, and the parameter is converted to float
// when the two are compared.
TB& TB::WhenInt(const std::string& n, int value, bool equal) {
    c_->Declare(n, AnimatorParameterType::Int);
    t().conditions.push_back(
        {equal ? AnimatorCondition::Mode::Equals : AnimatorCondition::Mode::NotEqual, n, static_cast<float>(value)});
    return *this;
}
// Time is in clip lengths, so 1 is the end of the first pass. A transition with neither an exit
// time nor a condition is not taken.
TB& TB::AtEnd(float normalizedTime) {
    t().hasExitTime = true;
    t().exitTime = normalizedTime;
    return *this;
}
TB& TB::Duration(float seconds) {
    // Zero makes the change instant. Negative input and NaN both end up as 0 here.
    t().duration = std::max(0.0f, seconds);
    return *this;
}
TB& TB::ToSelf(bool allowed) {
    t().canTransitionToSelf = allowed;
    return *this;
}

const AnimatorState* AnimatorController::FindState(std::string_view n) const {
    for (const auto& s : states)
        if (s.name == n) return &s;
    return nullptr;
}

const AnimatorParameter* AnimatorController::FindParameter(std::string_view n) const {
    for (const auto& p : parameters)
        if (p.name == n) return &p;
    return nullptr;
}

// A default name that matches no state falls back to the first state added. The result is null
// only for a controller without states.
const AnimatorState* AnimatorController::defaultStatePtr() const {
    if (!defaultState.empty())
        if (const AnimatorState* s = FindState(defaultState)) return s;
    return states.empty() ? nullptr : &states.front();
}

// ---------------------------------------------------------------- animator

void Animator::Awake() { EnsureController(); }

void Animator::OnEnable() {
    // Enabling restarts from the default state unless the animator is told to keep its state and
    // has one to keep.
    if (!keepStateOnDisable || !current_) ResetToDefaults();
    if (auto* s = gameObject()->engine()->GetSystem<AnimatorSystem>()) s->Register(this);
}

void Animator::OnDisable() {
    if (auto* s = gameObject()->engine()->GetSystem<AnimatorSystem>()) s->Unregister(this);
}

// Compares pointers, so it notices another controller being assigned but not changes made inside
// the bound one. A swap loses the parameter values, the current state and a running blend.
void Animator::EnsureController() const {
    if (controller == bound_) return;
    ResetToDefaults();
}

// Puts the playback state and parameters back to the controller's defaults. The version is raised
// rather than set to zero, so that no earlier quiet result can match the new values.
void Animator::ResetToDefaults() const {
    bound_ = controller;
    values_.clear();
    current_ = previous_ = nullptr;
    inTransition_ = false;
    stateTime_ = previousTime_ = 0;
    blendFrom_.clear();
    heldState_ = nullptr;
    held_.clear();
    ++valuesVersion_;
    quietState_ = nullptr;
    if (!bound_) return;
    for (const AnimatorParameter& p : bound_->parameters) {
        Value v;
        v.type = p.type;
        v.f = p.defaultFloat;
        v.i = p.defaultInt;
        v.b = p.type == AnimatorParameterType::Bool ? p.defaultBool : false;
        values_.emplace_back(p.name, v);
    }
    current_ = bound_->defaultStatePtr();
    // Comes after the values are filled, since the plan stores positions in that list. A reset
    // with the same controller refills the list in the same order, so the existing plan still
    // fits.
    if (plan_.controller != bound_) MakePlan();
}

// Resolves the names once, so that choosing a transition compares integers instead of strings.
// Conditions lie in one flat list: if the first transition has two and the second has one, the
// second starts at 2 with a count of 1.
void Animator::MakePlan() const {
    const AnimatorController& c = *bound_;
    plan_ = Plan{};
    plan_.controller = bound_;
    auto stateIndex = [&](std::string_view name) {
        const AnimatorState* s = c.FindState(name);
        return s ? StateIndex(s) : Plan::kNoState;
    };
    for (const AnimatorState& s : c.states) {
        // Holds the index of the first state with this name, not the state's own index, so states
        // sharing a name count as the same one when transitions are matched.
        plan_.stateName.push_back(stateIndex(s.name));
        plan_.length.push_back(s.clip ? s.clip->Duration() : 0.0f);
    }
    for (const AnimatorTransition& t : c.transitions) {
        Plan::Transition pt;
        pt.source = &t;
        pt.from = t.from.empty() ? Plan::kAnyState : stateIndex(t.from);
        pt.to = stateIndex(t.to);
        pt.target = c.FindState(t.to);
        pt.firstCondition = static_cast<uint32_t>(plan_.conditions.size());
        pt.conditionCount = static_cast<uint32_t>(t.conditions.size());
        for (const AnimatorCondition& cond : t.conditions) {
            // Stays -1 when the controller has no such parameter, and a condition with -1 does not
            // hold.
            int value = -1;  // the first parameter of the name, as a search by name finds
            for (size_t i = 0; i < values_.size() && value < 0; ++i)
                if (values_[i].first == cond.parameter) value = static_cast<int>(i);
            plan_.conditions.push_back({cond.mode, value, cond.threshold});
        }
        plan_.transitions.push_back(pt);
    }
    // Marks the states that a transition with an exit time could leave. There the passing of time
    // alone can change the answer, so they are checked each time even if no parameter has changed.
    plan_.timed.assign(c.states.size(), 0);
    for (size_t i = 0; i < c.states.size(); ++i)
        for (const Plan::Transition& pt : plan_.transitions)
            if (pt.source->hasExitTime && (pt.from == Plan::kAnyState || pt.from == plan_.stateName[i]))
                plan_.timed[i] = 1;
}

// The first parameter of the name decides: if its type differs, the result is null and the setters
// do nothing. The pointer is for immediate use, as a reset refills the list.
Animator::Value* Animator::Find(std::string_view name, AnimatorParameterType type) {
    EnsureController();
    for (auto& [n, v] : values_)
        if (n == name) return v.type == type ? &v : nullptr;
    return nullptr;
}

const Animator::Value* Animator::Find(std::string_view name, AnimatorParameterType type) const {
    EnsureController();
    for (auto& [n, v] : values_)
        if (n == name) return v.type == type ? &v : nullptr;
    return nullptr;
}

// A setter bumps the values' version only when it changes a value: a state that no transition
// could leave stays quiet through writes of the values it was found quiet with (game code sets
// its parameters every step, most of them to what they were).
void Animator::SetFlag(std::string_view name, AnimatorParameterType type, bool value) {
    if (Value* v = Find(name, type); v && v->b != value) {
        v->b = value;
        ++valuesVersion_;
    }
}
// The trigger stays set until a transition that tests it is taken, or until it is reset by hand.
// Setting it twice before then counts once.
void Animator::SetTrigger(std::string_view name) { SetFlag(name, AnimatorParameterType::Trigger, true); }
void Animator::ResetTrigger(std::string_view name) { SetFlag(name, AnimatorParameterType::Trigger, false); }
bool Animator::GetTrigger(std::string_view name) const {
    const Value* v = Find(name, AnimatorParameterType::Trigger);
    return v && v->b;
}
void Animator::SetBool(std::string_view name, bool value) { SetFlag(name, AnimatorParameterType::Bool, value); }
bool Animator::GetBool(std::string_view name) const {
    const Value* v = Find(name, AnimatorParameterType::Bool);
    return v && v->b;
}
void Animator::SetFloat(std::string_view name, float value) {
    // Compared by bits: a NaN or a zero of the other sign is a change too.
    if (Value* v = Find(name, AnimatorParameterType::Float); v && std::memcmp(&v->f, &value, sizeof value) != 0) {
        v->f = value;
        ++valuesVersion_;
    }
}
float Animator::GetFloat(std::string_view name) const {
    const Value* v = Find(name, AnimatorParameterType::Float);
    return v ? v->f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (Value* v = Find(name, AnimatorParameterType::Int); v && v->i != value) {
        v->i = value;
        ++valuesVersion_;
    }
}
int Animator::GetInteger(std::string_view name) const {
    const Value* v = Find(name, AnimatorParameterType::Int);
    return v ? v->i : 0;
}
// Asks the assigned controller directly, so the answer does not depend on whether it has been
// bound yet.
bool Animator::HasParameter(std::string_view name) const {
    return controller && controller->FindParameter(name) != nullptr;
}

std::string Animator::currentStateName() const {
    EnsureController();
    return current_ ? current_->name : std::string();
}

bool Animator::IsInState(std::string_view stateName) const {
    EnsureController();
    return current_ && current_->name == stateName;
}

// Counts passes as well as the part: 1.5 seconds into a clip of 0.5 gives 3. A state of length 0
// reads as finished, which lets an exit time of 1 pass at once.
float Animator::normalizedTime() const {
    EnsureController();
    float len = LengthOf(current_);
    return len > 0 ? stateTime_ / len : 1.0f;
}

// The named float parameter multiplies the state's own speed: 2 with a parameter of 0.5 gives 1.
// If there is no float parameter of that name, the state's speed stands alone.
float Animator::StateSpeed(const AnimatorState* s) const {
    if (!s) return 0.0f;
    float sp = s->speed;
    if (!s->speedParameter.empty())
        if (const Value* v = Find(s->speedParameter, AnimatorParameterType::Float)) sp *= v->f;
    return sp;
}

// Jumps without a blend and drops one that is running. An unknown state name changes nothing, and
// a negative or non-finite start becomes 0. The pose is written at once rather than at the next
// advance.
void Animator::Play(std::string_view stateName, int /*layer*/, float normalizedTimeValue) {
    EnsureController();
    if (!bound_) return;
    const AnimatorState* s = bound_->FindState(stateName);
    if (!s) return;
    inTransition_ = false;
    previous_ = nullptr;
    float t = std::isfinite(normalizedTimeValue) ? std::max(0.0f, normalizedTimeValue) : 0.0f;
    Enter(s, t * LengthOf(s));
    Apply();
}

bool Animator::Holds(const Plan::Condition& c) const {
    using M = AnimatorCondition::Mode;
    // A condition on an undeclared parameter fails whatever its mode, the negative ones included.
    if (c.value < 0) return false;
    const Value& v = values_[static_cast<size_t>(c.value)].second;
    float num = v.type == AnimatorParameterType::Int ? static_cast<float>(v.i) : v.f;
    switch (c.mode) {
        case M::Trigger: return v.type == AnimatorParameterType::Trigger && v.b;
        case M::If: return (v.type == AnimatorParameterType::Bool || v.type == AnimatorParameterType::Trigger) && v.b;
        case M::IfNot: return v.type == AnimatorParameterType::Bool && !v.b;
        case M::Greater: return num > c.threshold;
        case M::Less: return num < c.threshold;
        case M::Equals: return num == c.threshold;
        case M::NotEqual: return num != c.threshold;
    }
    return false;
}

// Chooses without changing playback; the caller passes the result to Begin. Null means stay in the
// current state.
const AnimatorTransition* Animator::PickTransition() const {
    if (!bound_ || !current_) return nullptr;
    const size_t index = static_cast<size_t>(StateIndex(current_));
    const bool timed = plan_.timed[index];
    // Without exit times the answer depends only on the state and the parameter values. If both
    // are as they were when nothing passed, the search would fail again and is skipped.
    if (!timed && quietState_ == current_ && quietValues_ == valuesVersion_) return nullptr;
    float nt = normalizedTime();
    const int current = plan_.stateName[index];
    for (const Plan::Transition& pt : plan_.transitions) {
        const AnimatorTransition& t = *pt.source;
        // Every test only reads, so the cheap ones go first; the first transition passing
        // them all is taken.
        if (!pt.target) continue;  // no state to go to
        if (t.hasExitTime && nt < t.exitTime) continue;
        if (!t.hasExitTime && pt.conditionCount == 0) continue;  // would fire every frame
        if (pt.from != Plan::kAnyState && pt.from != current) continue;
        // Without this, an any-state transition whose condition stays true would restart its own
        // target over and over.
        if (pt.from == Plan::kAnyState && !t.canTransitionToSelf && pt.to == current) continue;
        bool ok = true;
        for (uint32_t k = 0; k < pt.conditionCount && ok; ++k) ok = Holds(plan_.conditions[pt.firstCondition + k]);
        if (ok) return &t;
    }
    // Reached when no transition passed. The state and the values' version are remembered for the
    // early return above.
    if (!timed) {
        quietState_ = current_;
        quietValues_ = valuesVersion_;
    }
    return nullptr;
}

void Animator::Enter(const AnimatorState* s, float time) {
    current_ = s;
    stateTime_ = time;
    // The event range leaves out its lower bound, so starting at -1 is what includes events at
    // time 0. Entering further into the clip does not fire the events skipped.
    if (time <= 0) FireEvents(s, -1.0f, 0.0f);
}

// Uses up the triggers, then switches at once or sets up a blend. The caller must have a bound
// controller and a transition whose target exists.
void Animator::Begin(const AnimatorTransition& t) {
    ++valuesVersion_;  // its triggers are used up
    // Only triggers this transition tests are cleared; others stay set for later transitions.
    // Bools tested the same way keep their value.
    for (const auto& c : t.conditions)
        if (c.mode == AnimatorCondition::Mode::Trigger || c.mode == AnimatorCondition::Mode::If)
            for (auto& [n, v] : values_)
                if (n == c.parameter && v.type == AnimatorParameterType::Trigger) v.b = false;
    const AnimatorState* target = bound_->FindState(t.to);
    if (t.duration <= 0) {
        inTransition_ = false;
        previous_ = nullptr;
        Enter(target, 0.0f);
        return;
    }
    // The source state and its time are saved before Enter overwrites them, since the source goes
    // on playing during the blend.
    previous_ = current_;
    previousTime_ = stateTime_;
    inTransition_ = true;
    transitionTime_ = 0;
    transitionDuration_ = t.duration;
    blendFrom_.clear();
    if (target->clip) {
        for (const AnimationTrack& tr : target->clip->tracks) {
            Transform* root = transform();
            Transform* tt = tr.path.empty() ? root : root->Find(tr.path);
            // The values on show now are where the blend starts. A track whose object is not found
            // still adds an entry, because Apply matches this list to the target's tracks by
            // index.
            blendFrom_.push_back(tt ? ReadAnimProperty(*tt->gameObject(), tr.property) : Vector4(0.0f));
        }
    }
    Enter(target, 0.0f);
}

// Fires the events later than `from` and up to `to`, so consecutive steps neither repeat nor miss
// one on their border. A step that stands still or runs backwards fires nothing.
void Animator::FireEvents(const AnimatorState* s, float from, float to) {
    if (!s || !s->clip || s->clip->events.empty() || !(to > from)) return;
    const AnimationClip& clip = *s->clip;
    float len = clip.Duration();
    GameObject* go = gameObject();
    auto fireRange = [&](float a, float b) {
        // The animator is checked before each callback because an earlier one may have destroyed
        // it.
        for (const AnimationEvent& e : clip.events)
            if (e.time > a && e.time <= b && e.callback && alive()) e.callback(*go);
    };
    if (!clip.loop || len <= 0) {
        // Time runs on past the end of a clip that does not loop, so the range is cut at the
        // clip's length.
        fireRange(from, std::min(to, len > 0 ? len : to));
        return;
    }
    // Looping: each pass over the clip fires its events again (a few passes at most).
    float a = from;
    for (int pass = 0; pass < 4 && a < to; ++pass) {
        // Splits the step at the loop's borders. With length 2, a step from 1.5 to 2.5 fires the
        // range 1.5 to 2, then 0 to 0.5. After four passes the rest of a very long step is
        // dropped.
        float loopStart = std::floor(std::max(a, 0.0f) / len) * len;
        float b = std::min(to, loopStart + len);
        fireRange(a - loopStart, b - loopStart);
        a = b;
    }
}

// Moves the clocks and fires events first, then writes the pose, then looks for transitions.
// Negative, NaN or infinite steps count as 0, which still applies the pose and checks the
// transitions.
void Animator::Advance(float dt) {
    EnsureController();
    if (!bound_ || !current_) return;
    if (!(dt >= 0) || !std::isfinite(dt)) dt = 0;
    if (inTransition_) {
        // Both states keep running during a blend, each at its own speed, but only the target
        // fires events. The blend itself is timed by the plain step.
        previousTime_ += dt * StateSpeed(previous_);
        float before = stateTime_;
        stateTime_ += dt * StateSpeed(current_);
        FireEvents(current_, before, stateTime_);
        transitionTime_ += dt;
        if (transitionTime_ >= transitionDuration_) {
            inTransition_ = false;
            previous_ = nullptr;
        }
    } else {
        float before = stateTime_;
        stateTime_ += dt * StateSpeed(current_);
        FireEvents(current_, before, stateTime_);
    }
    if (!alive() || !isActiveAndEnabled() || controller != bound_) return;  // an event switched us off
    // The state's pose at its new time first, so that a state left at its end shows its last
    // frame; then the transitions (instant ones may chain, a few at most; a blend ends the chain).
    Apply();
    bool moved = false;
    // No transition is looked for while a blend runs, so a trigger set meanwhile waits for its
    // end. The limit stops instant transitions that lead back to each other from looping forever.
    for (int chain = 0; chain < 4 && !inTransition_; ++chain) {
        const AnimatorTransition* t = PickTransition();
        if (!t) break;
        Begin(*t);
        moved = true;
    }
    // Writes the new state's first pose in the same step, so the old one is not shown for another
    // frame.
    if (moved) Apply();
}

void Animator::Apply() {
    bool haveCurrent = current_ && current_->clip;
    bool havePrevious = inTransition_ && previous_ && previous_->clip;  // keeps its pose while blending out
    if (!haveCurrent && !havePrevious) return;
    Transform* root = transform();
    const float currentLength = haveCurrent ? LengthOf(current_) : 0.0f;
    const float previousLength = havePrevious ? LengthOf(previous_) : 0.0f;
    // Writes just the components that have keys into `out` and returns their mask. A looping clip
    // wraps, so time 2.5 in a length of 2 samples 0.5; others stop at their last frame.
    auto sample = [](const AnimationClip& clip, float len, const AnimationTrack& tr, float time, Vector4& out) {
        float t = time;
        if (clip.loop && len > 0) t = std::fmod(std::max(time, 0.0f), len);
        else if (len > 0) t = std::min(time, len);
        int mask = 0;
        for (size_t i = 0; i < tr.curves.size() && i < 4; ++i)
            if (tr.curves[i].length() > 0) {
                out[static_cast<int>(i)] = tr.curves[i].Evaluate(t);
                mask |= 1 << i;
            }
        return mask;
    };
    auto targetOf = [&](const AnimationTrack& tr) -> GameObject* {
        Transform* tt = tr.path.empty() ? root : root->Find(tr.path);
        return tt ? tt->gameObject() : nullptr;
    };
    // The target's share of the blend: 0.1 seconds into a blend of 0.4 gives 0.25. Outside a blend
    // it is 1.
    float w =
        inTransition_ && transitionDuration_ > 0 ? std::clamp(transitionTime_ / transitionDuration_, 0.0f, 1.0f) : 1.0f;

    // Tracks of the source state that the target state does not animate keep playing.
    if (inTransition_ && previous_ && previous_->clip) {
        for (const AnimationTrack& tr : previous_->clip->tracks) {
            bool shared = false;
            if (current_ && current_->clip)
                for (const AnimationTrack& o : current_->clip->tracks)
                    shared = shared || (o.path == tr.path && o.property == tr.property);
            // Shared tracks are left to the loop over the target's tracks, which mixes both
            // states.
            if (shared) continue;
            if (GameObject* g = targetOf(tr)) {
                Vector4 v(0.0f);
                int mask = sample(*previous_->clip, previousLength, tr, previousTime_, v);
                WriteAnimProperty(*g, tr.property, v, mask);
            }
        }
    }
    if (!current_ || !current_->clip) return;
    const auto& tracks = current_->clip->tracks;
    // Held at the end: the values are those of the first frame there, and a track whose target
    // already holds them is left alone (writing them would change nothing).
    const bool atEnd = !inTransition_ && !current_->clip->loop && currentLength > 0 && stateTime_ >= currentLength;
    const bool held = atEnd && heldState_ == current_;
    // First frame at the end: the held list is built anew. The held state stays null until the
    // loop is done, so a partly filled list is not taken for a complete one.
    if (atEnd && !held) {
        heldState_ = nullptr;
        held_.clear();
    }
    for (size_t k = 0; k < tracks.size(); ++k) {
        const AnimationTrack& tr = tracks[k];
        GameObject* g = targetOf(tr);
        if (held) {
            const Held& h = held_[k];
            if (g && !AnimPropertyHolds(*g, tr.property, h.value, h.mask))
                WriteAnimProperty(*g, tr.property, h.value, h.mask);
            continue;
        }
        // At the end a track without a target is still sampled, so that the held list has one
        // entry per track. If the object turns up later, it gets its value from there.
        if (!g && !atEnd) continue;
        Vector4 v(0.0f);
        int mask = sample(*current_->clip, currentLength, tr, stateTime_, v);
        if (atEnd) held_.push_back({v, mask});
        if (!g) continue;
        if (w < 1.0f) {
            // Starts from the values saved by Begin. If the source state animates the same
            // property, its current sample replaces them, and components it has no keys for keep
            // the saved value.
            Vector4 from = k < blendFrom_.size() ? blendFrom_[k] : v;
            if (previous_ && previous_->clip)
                for (const AnimationTrack& o : previous_->clip->tracks)
                    if (o.path == tr.path && o.property == tr.property) {
                        Vector4 pv = from;
                        sample(*previous_->clip, previousLength, o, previousTime_, pv);
                        from = pv;
                        break;
                    }
            // From 2 to 6 with a share of 0.25 gives 3.
            v = from + (v - from) * w;
        }
        WriteAnimProperty(*g, tr.property, v, mask);
    }
    if (atEnd && !held) heldState_ = current_;
}

// ---------------------------------------------------------------- system

void AnimatorSystem::Register(Animator* a) {
    for (auto& r : animators_)
        if (r.get() == a) return;
    animators_.emplace_back(a);
    ++listVersion_;
}

void AnimatorSystem::Unregister(Animator* a) {
    // Entries of destroyed animators are cleared out along the way. The version changes even if
    // nothing was removed, which costs one fresh copy of the list.
    std::erase_if(animators_, [a](const Ref<Animator>& r) { return !r || r.get() == a; });
    ++listVersion_;
}

void AnimatorSystem::OnSceneUnloaded() {
    std::erase_if(animators_, [](const Ref<Animator>& r) { return !r; });
    ++listVersion_;
}

void AnimatorSystem::AfterUpdate() {
    (void)engine_;
    // The last frame's copy still matches the list when nothing registered or left since (an
    // animator destroyed meanwhile reads as null in both). A moved-from list is empty, so a
    // nested call makes its own copy.
    std::vector<Ref<Animator>> list = std::move(advancing_);
    // The version is taken before the callbacks run. If one of them registers or removes an
    // animator, the stored version no longer matches and the next frame copies the list again.
    const uint64_t version = listVersion_;
    if (version != advancingVersion_ || list.size() != animators_.size())
        list.assign(animators_.begin(), animators_.end());
    float scaled = Time::deltaTime(), unscaled = Time::unscaledDeltaTime();
    // Walks the copy, because event callbacks can enable or disable animators and so change the
    // real list. One registered during the walk waits for the next frame; one disabled or
    // destroyed before its turn is skipped.
    for (auto& r : list) {
        Animator* a = r.get();
        if (!a || !a->isActiveAndEnabled()) continue;
        float dt = a->updateMode == Animator::UpdateMode::UnscaledTime ? unscaled : scaled;
        a->Advance(dt * a->speed);
    }
    advancing_ = std::move(list);
    advancingVersion_ = version;
}

}  // namespace eng
