#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/log/Log.h"

using namespace eng;

namespace {
std::vector<std::string> g_events;

struct Recorder : Component {
    ENG_COMPONENT(Recorder)
public:
    std::string id;
    void Awake() override { g_events.push_back(id + ".Awake"); }
    void OnEnable() override { g_events.push_back(id + ".OnEnable"); }
    void Start() override { g_events.push_back(id + ".Start"); }
    void Update() override { g_events.push_back(id + ".Update"); }
    void LateUpdate() override { g_events.push_back(id + ".LateUpdate"); }
    void FixedUpdate() override { g_events.push_back(id + ".FixedUpdate"); }
    void OnDisable() override { g_events.push_back(id + ".OnDisable"); }
    void OnDestroy() override { g_events.push_back(id + ".OnDestroy"); }
};

Recorder* addRecorder(GameObject* go, const std::string& id) {
    auto* r = go->AddComponent<Recorder>();
    r->id = id;  // Awake already ran with an empty id on an active object: tests that care use templates
    return r;
}

// A template with a recorder whose id is set before any callback can run.
GameObject* recorderTemplate(Engine& e, const std::string& id, bool active = true) {
    GameObject* t = e.CreateTemplate(id);
    t->AddComponent<Recorder>()->id = id;
    t->SetActive(active);
    return t;
}

class LifecycleTest : public ::testing::Test {
protected:
    void SetUp() override { g_events.clear(); }
    Engine engine;
};
}  // namespace

TEST_F(LifecycleTest, ActiveCloneWakesAtOnceAndStartsBeforeFirstUpdate) {
    GameObject* tpl = recorderTemplate(engine, "a");
    EXPECT_TRUE(g_events.empty()) << "templates never run";
    engine.Instantiate(tpl);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    engine.Frame(0.01f);  // shorter than the fixed step: no FixedUpdate yet
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.Awake", "a.OnEnable", "a.Start", "a.Update", "a.LateUpdate"}));
    g_events.clear();
    engine.Frame(0.01f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate"}));
}

// Components switched on where no Start can run before the next walk (after the pending
// starts, during Update) get no frame callback before their Start.
TEST_F(LifecycleTest, ComponentsSwitchedOnBetweenWalksStartBeforeTheirFirstCallback) {
    GameObject* early = engine.Instantiate(recorderTemplate(engine, "early", false));
    GameObject* late = engine.Instantiate(recorderTemplate(engine, "late", false));
    struct SwitchesOnInUpdate : Component {
        ENG_COMPONENT(SwitchesOnInUpdate)
    public:
        GameObject* target = nullptr;
        void Update() override {
            if (target) target->SetActive(true);
            target = nullptr;
        }
    };
    engine.CreateObject("switch")->AddComponent<SwitchesOnInUpdate>()->target = late;
    engine.AfterPendingStarts([early] { early->SetActive(true); });
    engine.Frame(0.02f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"early.Awake", "early.OnEnable", "early.Start", "late.Awake",
                                                  "late.OnEnable", "early.Update", "early.LateUpdate"}));
    g_events.clear();
    engine.Frame(0.02f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"late.Start", "early.FixedUpdate", "late.FixedUpdate", "early.Update",
                                                  "late.Update", "early.LateUpdate", "late.LateUpdate"}));
}

TEST_F(LifecycleTest, InactiveCloneDefersAwakeUntilActivated) {
    GameObject* tpl = recorderTemplate(engine, "b", false);
    GameObject* clone = engine.Instantiate(tpl);
    engine.Frame(0.02f);
    EXPECT_TRUE(g_events.empty());
    clone->SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"b.Awake", "b.OnEnable"}));
    clone->SetActive(false);
    clone->SetActive(true);
    EXPECT_EQ(g_events, (std::vector<std::string>{"b.Awake", "b.OnEnable", "b.OnDisable", "b.OnEnable"}));
    g_events.clear();
    engine.Frame(0.001f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"b.Start", "b.Update", "b.LateUpdate"}));
}

TEST_F(LifecycleTest, ParentSwitchReachesChildrenAndDisabledComponentsStayQuiet) {
    GameObject* root = engine.CreateObject("root");
    GameObject* child = engine.CreateObject("child", root->transform());
    Recorder* r = addRecorder(child, "c");
    engine.Frame(0.001f);
    g_events.clear();
    root->SetActive(false);
    EXPECT_EQ(g_events, (std::vector<std::string>{"c.OnDisable"}));
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_TRUE(child->activeSelf());
    engine.Frame(0.001f);
    EXPECT_EQ(g_events.size(), 1u) << "inactive objects get no Update";
    r->SetEnabled(false);
    root->SetActive(true);
    EXPECT_EQ(g_events.size(), 1u) << "a disabled component is not enabled with its object";
    r->SetEnabled(true);
    EXPECT_EQ(g_events.back(), "c.OnEnable");
}

TEST_F(LifecycleTest, DestroyIsDeferredAndReferencesReadNullAfterwards) {
    GameObject* tpl = recorderTemplate(engine, "d");
    GameObject* go = engine.Instantiate(tpl);
    GameObject* child = engine.CreateObject("kid", go->transform());
    Ref<GameObject> ref(go);
    Ref<GameObject> childRef(child);
    Ref<Recorder> compRef(go->GetComponent<Recorder>());
    engine.Frame(0.001f);
    g_events.clear();
    engine.Destroy(go);
    EXPECT_TRUE(ref) << "still there until the end of the frame";
    engine.Frame(0.001f);
    EXPECT_FALSE(ref);
    EXPECT_FALSE(childRef);
    EXPECT_FALSE(compRef);
    EXPECT_EQ(compRef.get(), nullptr);
    ASSERT_GE(g_events.size(), 2u);
    EXPECT_EQ(g_events[g_events.size() - 2], "d.OnDisable");
    EXPECT_EQ(g_events.back(), "d.OnDestroy");
}

TEST_F(LifecycleTest, DelayedDestroyWaitsGameTime) {
    GameObject* go = engine.CreateObject("x");
    Ref<GameObject> ref(go);
    engine.Destroy(go, 0.5f);
    for (int i = 0; i < 4; ++i) engine.Frame(0.1f);
    EXPECT_TRUE(ref);
    engine.Frame(0.1f);
    engine.Frame(0.01f);
    EXPECT_FALSE(ref);
}

namespace {
// Asks for a delayed destroy of another object when it is destroyed itself.
struct DestroysAnotherLater : Component {
    ENG_COMPONENT(DestroysAnotherLater)
public:
    GameObject* other = nullptr;
    float delay = 0.0f;
    void OnDestroy() override { Destroy(other, delay); }
};
}  // namespace

// Each delayed destroy happens on the first frame that reaches its time, whatever the order the
// destroys were asked in: a shorter delay asked later, one asked while others are applied.
TEST_F(LifecycleTest, DelayedDestroysEachHappenWhenTheirTimeComes) {
    GameObject* slow = engine.CreateObject("slow");
    GameObject* fast = engine.CreateObject("fast");
    GameObject* chained = engine.CreateObject("chained");
    GameObject* chainer = engine.CreateObject("chainer");
    auto* c = chainer->AddComponent<DestroysAnotherLater>();
    c->other = chained;
    c->delay = 0.22f;
    std::vector<Ref<GameObject>> refs{slow, fast, chainer, chained};
    engine.Destroy(slow, 0.95f);
    engine.Frame(0.1f);              // t = 0.1
    engine.Destroy(fast, 0.15f);     // due at 0.25, before the one asked first
    engine.Destroy(chainer, 0.25f);  // due at 0.35; asks for `chained` at 0.62
    const std::vector<std::vector<bool>> aliveAfterFrame = {
        {true, true, true, true},      // 0.2
        {true, false, true, true},     // 0.3
        {true, false, false, true},    // 0.4
        {true, false, false, true},    // 0.5
        {true, false, false, true},    // 0.6
        {true, false, false, false},   // 0.7
        {true, false, false, false},   // 0.8
        {true, false, false, false},   // 0.9
        {false, false, false, false},  // 1.0
    };
    for (size_t f = 0; f < aliveAfterFrame.size(); ++f) {
        engine.Frame(0.1f);
        for (size_t i = 0; i < refs.size(); ++i)
            EXPECT_EQ(static_cast<bool>(refs[i]), aliveAfterFrame[f][i]) << "object " << i << " after frame " << f;
    }
}

TEST_F(LifecycleTest, DestroyingAComponentLeavesTheObject) {
    GameObject* go = engine.CreateObject("x");
    Recorder* r = addRecorder(go, "r");
    engine.Frame(0.001f);
    engine.Destroy(r);
    engine.Frame(0.001f);
    EXPECT_EQ(go->GetComponent<Recorder>(), nullptr);
    EXPECT_NE(go->transform(), nullptr);
}

namespace {
struct Linker : Component {
    ENG_COMPONENT(Linker)
public:
    Ref<GameObject> inside;
    Ref<Transform> insideTransform;
    Ref<Linker> self;
    Ref<GameObject> outside;
    std::vector<Ref<Transform>> list;
    int value = 0;
};
}  // namespace

TEST_F(LifecycleTest, CloneRemapsInternalReferencesAndKeepsOutsideOnes) {
    GameObject* outside = engine.CreateObject("outside");
    GameObject* tpl = engine.CreateTemplate("tpl");
    GameObject* child = engine.CreateTemplate("child", tpl->transform());
    GameObject* grandchild = engine.CreateTemplate("grandchild", child->transform());
    child->transform()->SetLocalPosition({1, 2, 3});
    auto* l = tpl->AddComponent<Linker>();
    l->inside = grandchild;
    l->insideTransform = child->transform();
    l->self = l;
    l->outside = outside;
    l->list = {child->transform(), grandchild->transform()};
    l->value = 7;

    GameObject* copy = engine.Instantiate(tpl, Vector3{10, 0, 0}, IdentityQuat());
    auto* cl = copy->GetComponent<Linker>();
    ASSERT_NE(cl, nullptr);
    EXPECT_EQ(cl->value, 7);
    Transform* cchild = copy->transform()->Find("child");
    ASSERT_NE(cchild, nullptr);
    EXPECT_EQ(cl->insideTransform.get(), cchild);
    EXPECT_EQ(cl->inside.get(), cchild->Find("grandchild")->gameObject());
    EXPECT_EQ(cl->self.get(), cl);
    EXPECT_EQ(cl->outside.get(), outside);
    ASSERT_EQ(cl->list.size(), 2u);
    EXPECT_EQ(cl->list[0].get(), cchild);
    EXPECT_EQ(cl->list[1].get(), cchild->Find("grandchild"));
    EXPECT_EQ(cchild->position(), (Vector3{11, 2, 3}));
    // the template is untouched and still readable
    EXPECT_EQ(l->inside.get(), grandchild);
    EXPECT_TRUE(tpl->isTemplate());
    EXPECT_FALSE(copy->isTemplate());
}

// A wide hierarchy: each copy must find its own counterpart among many, wherever the originals
// lie in memory; a null reference and one to the parent left outside the copy stay as they are.
TEST_F(LifecycleTest, CloneOfAWideHierarchyRemapsEveryReferenceToItsOwnCopy) {
    GameObject* tpl = engine.CreateTemplate("tpl");
    GameObject* branch = engine.CreateTemplate("branch", tpl->transform());
    std::vector<GameObject*> leaves;
    for (int i = 0; i < 40; ++i) {
        leaves.push_back(engine.CreateTemplate("leaf" + std::to_string(i), branch->transform()));
        auto* l = leaves.back()->AddComponent<Linker>();
        l->value = i;
        l->outside = tpl;  // the branch's parent: not part of the copy
        if (i > 0) {
            l->inside = leaves[static_cast<size_t>(i - 1)];
            l->self = leaves[static_cast<size_t>(i - 1)]->GetComponent<Linker>();
        }
    }
    GameObject* copy = engine.Instantiate(branch, Vector3{0, 0, 0}, IdentityQuat());
    ASSERT_NE(copy, nullptr);
    const auto& kids = copy->transform()->children();
    ASSERT_EQ(kids.size(), leaves.size());
    for (size_t i = 0; i < kids.size(); ++i) {
        auto* cl = kids[i]->gameObject()->GetComponent<Linker>();
        ASSERT_NE(cl, nullptr);
        EXPECT_EQ(cl->value, static_cast<int>(i));
        EXPECT_EQ(cl->outside.get(), tpl);
        if (i == 0) {
            EXPECT_EQ(cl->inside.get(), nullptr);
            EXPECT_EQ(cl->self.get(), nullptr);
        } else {
            EXPECT_EQ(cl->inside.get(), kids[i - 1]->gameObject());
            EXPECT_EQ(cl->self.get(), kids[i - 1]->gameObject()->GetComponent<Linker>());
        }
    }
}

TEST_F(LifecycleTest, InstantiateByComponentReturnsTheCopiesComponent) {
    GameObject* tpl = engine.CreateTemplate("tpl");
    tpl->AddComponent<Recorder>()->id = "x";
    auto* l = tpl->AddComponent<Linker>();
    l->value = 3;
    Linker* copy = engine.Instantiate(l, Vector3{0, 5, 0}, IdentityQuat());
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, l);
    EXPECT_EQ(copy->value, 3);
    EXPECT_EQ(copy->transform()->position().y, 5.0f);
}

TEST_F(LifecycleTest, ComponentSearchesFollowTheHierarchy) {
    GameObject* root = engine.CreateObject("root");
    GameObject* a = engine.CreateObject("a", root->transform());
    GameObject* b = engine.CreateObject("b", a->transform());
    b->AddComponent<Linker>()->value = 1;
    GameObject* c = engine.CreateObject("c", root->transform());
    c->AddComponent<Linker>()->value = 2;
    c->SetActive(false);
    EXPECT_EQ(root->GetComponentsInChildren<Linker>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Linker>(true).size(), 2u);
    EXPECT_EQ(root->GetComponentInChildren<Linker>()->value, 1);
    EXPECT_EQ(b->GetComponentInParent<Transform>(), b->transform());
    EXPECT_EQ(root->GetComponentInParent<Linker>(), nullptr);
    EXPECT_EQ(b->GetComponentInParent<Linker>()->value, 1);
    EXPECT_EQ(root->transform()->Find("a/b"), b->transform());
}

TEST_F(LifecycleTest, ReparentingKeepsWorldPoseOrLocalPoseByArgument) {
    GameObject* p = engine.CreateObject("p");
    p->transform()->SetPosition({10, 0, 0});
    p->transform()->SetRotation(Euler(0, 90, 0));
    GameObject* a = engine.CreateObject("a");
    a->transform()->SetPosition({1, 2, 3});
    a->transform()->SetParent(p->transform(), true);
    Vector3 pos = a->transform()->position();
    EXPECT_NEAR(pos.x, 1, 1e-4);
    EXPECT_NEAR(pos.y, 2, 1e-4);
    EXPECT_NEAR(pos.z, 3, 1e-4);
    GameObject* b = engine.CreateObject("b");
    b->transform()->SetPosition({0, 0, 1});
    b->transform()->SetParent(p->transform(), false);
    pos = b->transform()->position();  // local (0,0,1) under a parent turned 90 degrees about y
    EXPECT_NEAR(pos.x, 11, 1e-4);
    EXPECT_NEAR(pos.z, 0, 1e-4);
    // moving the parent moves the child's world pose
    p->transform()->SetPosition({20, 0, 0});
    EXPECT_NEAR(b->transform()->position().x, 21, 1e-4);
}

TEST_F(LifecycleTest, LookAtPointsForwardAtTheTarget) {
    GameObject* a = engine.CreateObject("a");
    a->transform()->SetPosition({0, 0, 0});
    a->transform()->LookAt({10, 0, 0});
    Vector3 f = a->transform()->forward();
    EXPECT_NEAR(f.x, 1, 1e-5);
    EXPECT_NEAR(f.z, 0, 1e-5);
}

TEST_F(LifecycleTest, SceneReloadDestroysObjectsAndKeepsStatics) {
    static int builds = 0;  // static state survives reloads
    builds = 0;
    engine.RegisterScene("S", [](Engine& e) {
        ++builds;
        GameObject* t = e.CreateTemplate("rec");
        t->AddComponent<Recorder>()->id = "s";
        e.Instantiate(t);
    });
    ASSERT_TRUE(engine.LoadSceneNow("S"));
    engine.Frame(0.001f);
    Ref<GameObject> first(engine.Find("rec"));
    ASSERT_TRUE(first);
    g_events.clear();
    engine.LoadScene("S");
    EXPECT_TRUE(first) << "the load happens at the end of the frame";
    engine.Frame(0.001f);
    EXPECT_FALSE(first);
    EXPECT_EQ(builds, 2);
    auto at = std::find(g_events.begin(), g_events.end(), "s.OnDisable");
    ASSERT_NE(at, g_events.end());
    EXPECT_EQ(std::vector<std::string>(at, g_events.end()),
              (std::vector<std::string>{"s.OnDisable", "s.OnDestroy", "s.Awake", "s.OnEnable"}));
    EXPECT_NE(engine.Find("rec"), nullptr);
}

TEST_F(LifecycleTest, UnknownSceneIsRefusedWithALogLine) {
    engine.RegisterScene("Known", [](Engine& e) { e.CreateObject("known"); });
    ASSERT_TRUE(engine.LoadSceneNow("Known"));
    Log::StartCapture();
    EXPECT_FALSE(engine.LoadSceneNow("Nope"));
    ASSERT_EQ(Log::Captured().size(), 1u);
    EXPECT_EQ(Log::Captured()[0].text, "Scene 'Nope' couldn't be loaded because it has not been registered");
    Log::StopCapture();
    EXPECT_EQ(engine.activeSceneName(), "Known") << "the scene in play stays";
    EXPECT_NE(engine.Find("known"), nullptr);
}

TEST(FixedStep, StepsPerFrameFollowTheAccumulator) {
    struct Case {
        std::vector<float> frames;
        std::vector<int> steps;
    };
    const Case cases[] = {
        {{0.02f, 0.02f, 0.02f}, {1, 1, 1}},
        {{0.01f, 0.01f, 0.01f, 0.01f}, {0, 1, 0, 1}},
        {{0.05f, 0.05f}, {2, 3}},
        {{1.0f}, {8}},            // the frame is clamped to a third of a second and catch-up is bounded
        {{1.0f, 0.02f}, {8, 1}},  // the steps it could not catch up are dropped, not carried over
        {{0.0f, 0.019f, 0.001f}, {0, 0, 1}},
    };
    for (const auto& c : cases) {
        Engine e;
        for (size_t i = 0; i < c.frames.size(); ++i) {
            e.Frame(c.frames[i]);
            EXPECT_EQ(e.fixedStepsLastFrame(), c.steps[i]) << "frame " << i << " of case starting " << c.frames[0];
        }
    }
}

TEST(FixedStep, ALongFrameCountsAsAThirdOfASecond) {
    Engine e;
    e.maxFixedStepsPerFrame = 100;  // room to catch up on everything the clock lets through
    e.Frame(1.0f);
    EXPECT_EQ(e.fixedStepsLastFrame(), 16) << "1/3 s of 0.02 s steps";
    EXPECT_FLOAT_EQ(Time::deltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Time::time(), 1.0f / 3.0f);
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 1.0f) << "real time is not clamped";
    e.Frame(0.3f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.3f) << "shorter frames pass as they are";
}

TEST(FixedStep, TimeScaleScalesGameTimeButNotRealTime) {
    Engine e;
    e.SetTimeScale(0.5f);
    e.Frame(0.1f);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.05f);
    EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), 0.1f);
    EXPECT_FLOAT_EQ(Time::time(), 0.05f);
    EXPECT_FLOAT_EQ(Time::realtimeSinceStartup(), 0.1f);
    EXPECT_EQ(e.fixedStepsLastFrame(), 2);
    e.SetTimeScale(0.0f);
    e.Frame(0.1f);
    EXPECT_EQ(e.fixedStepsLastFrame(), 0);
    EXPECT_FLOAT_EQ(Time::unscaledTime(), 0.2f);
}

namespace {
struct Base : Component {
    ENG_COMPONENT(Base)
public:
    int value = 0;
};
struct Derived : Base {
    ENG_COMPONENT(Derived)
};
struct Interface {
    virtual ~Interface() = default;
};
struct WithInterface : Component, Interface {
    ENG_COMPONENT(WithInterface)
};
}  // namespace

// Lookups by type are cached per object: the answers must stay those of a scan in order
// through every change of the object's components.
TEST_F(LifecycleTest, TypeLookupsFollowAddsRemovesAndClones) {
    GameObject* go = engine.CreateObject("x");
    EXPECT_EQ(go->GetComponent<Base>(), nullptr);  // a cached miss...
    auto* d = go->AddComponent<Derived>();
    EXPECT_EQ(go->GetComponent<Base>(), d) << "...is forgotten when a component arrives";
    auto* b = go->AddComponent<Base>();
    EXPECT_EQ(go->GetComponent<Base>(), d) << "first in order wins";
    EXPECT_EQ(go->GetComponents<Base>(), (std::vector<Base*>{d, b}));
    EXPECT_EQ(go->GetComponent<Derived>(), d);
    EXPECT_EQ(go->GetComponent<Interface>(), nullptr);
    auto* w = go->AddComponent<WithInterface>();
    EXPECT_EQ(go->GetComponent<Interface>(), static_cast<Interface*>(w)) << "cross casts to other bases";

    engine.Destroy(d);
    engine.Frame(0.001f);
    EXPECT_EQ(go->GetComponent<Base>(), b);
    EXPECT_EQ(go->GetComponent<Derived>(), nullptr);

    GameObject* copy = engine.Instantiate(go);
    Base* cb = copy->GetComponent<Base>();
    ASSERT_NE(cb, nullptr);
    EXPECT_NE(cb, b) << "a clone answers with its own components";
    EXPECT_EQ(cb->gameObject(), copy);
    EXPECT_EQ(cb->transform(), copy->transform()) << "a copy's components sit on the copy's transform";
    EXPECT_EQ(b->transform(), go->transform());
    EXPECT_EQ(copy->GetComponent<Interface>(), static_cast<Interface*>(copy->GetComponent<WithInterface>()));
    std::vector<Base*> visited;
    copy->ForEachComponent<Base>([&](Base* c) { visited.push_back(c); });
    EXPECT_EQ(visited, std::vector<Base*>{cb});

    // A callback that adds a component ends the walk (the sanitizer build checks that the
    // walk never reads the list it had after that).
    copy->AddComponent<Base>();
    visited.clear();
    copy->ForEachComponent<Base>([&](Base* c) {
        visited.push_back(c);
        copy->AddComponent<Derived>();
    });
    EXPECT_EQ(visited.size(), 1u);
}

// Types asked for the first time during a walk grow the object's table of lookups; the list
// being walked must stay where it is (the sanitizer build checks the reads).
namespace {
struct AskedOnlyDuringAWalk : Component {  // its first lookup grows every object's table
    ENG_COMPONENT(AskedOnlyDuringAWalk)
};
}  // namespace

TEST_F(LifecycleTest, FirstLookupsOfOtherTypesDuringAWalkKeepItsList) {
    GameObject* go = engine.CreateObject("x");
    auto* a = go->AddComponent<Base>();
    auto* b = go->AddComponent<Derived>();
    auto* w = go->AddComponent<WithInterface>();
    std::vector<Base*> visited;
    std::vector<Interface*> seen;
    go->ForEachComponent<Base>([&](Base* c) {
        visited.push_back(c);
        seen.push_back(go->GetComponent<Interface>());
        EXPECT_EQ(go->GetComponent<Derived>(), b);
        EXPECT_EQ(go->GetComponent<WithInterface>(), w);
        EXPECT_EQ(go->GetComponent<AskedOnlyDuringAWalk>(), nullptr);
    });
    EXPECT_EQ(visited, (std::vector<Base*>{a, b}));
    EXPECT_EQ(seen, (std::vector<Interface*>{w, w}));
}

namespace {
struct Counter : EngineSystem {
    int id = 0;
};
}  // namespace

// The last system found per type is remembered: it must never be answered for another engine
// (even one built where the old one was), nor survive a system added later.
TEST(EngineSystems, LookupIsPerEngineAndFollowsAdditions) {
    for (int round = 0; round < 2; ++round) {
        auto first = std::make_unique<Engine>();
        EXPECT_EQ(first->GetSystem<Counter>(), nullptr);
        Counter* a = first->AddSystem<Counter>();
        EXPECT_EQ(first->GetSystem<Counter>(), a) << "a cached miss is dropped when a system is added";
        {
            Engine nested;
            EXPECT_EQ(nested.GetSystem<Counter>(), nullptr);
            Counter* b = nested.AddSystem<Counter>();
            EXPECT_EQ(nested.GetSystem<Counter>(), b);
            EXPECT_EQ(first->GetSystem<Counter>(), a);
        }
        first.reset();
        Engine again;  // may well sit at the address of the first
        EXPECT_EQ(again.GetSystem<Counter>(), nullptr);
    }
}

namespace {
// Systems that override their hooks directly, only through a base, or only some of them.
struct Hooks : EngineSystem {
    std::string id;
    void BeginFrame() override { g_events.push_back(id + ".BeginFrame"); }
    void AfterUpdate() override { g_events.push_back(id + ".AfterUpdate"); }
    void EndOfFrame() override { g_events.push_back(id + ".EndOfFrame"); }
    void OnComponentEnabled(Component* c) override { g_events.push_back(id + ".Enabled." + c->TypeName()); }
    void OnComponentDisabled(Component* c, bool) override { g_events.push_back(id + ".Disabled." + c->TypeName()); }
    void OnComponentDestroyed(Component* c) override { g_events.push_back(id + ".Destroyed." + c->TypeName()); }
    void OnSceneUnloaded() override { g_events.push_back(id + ".Unloaded"); }
};
struct InheritedHooks : Hooks {};
struct StepAndRender : EngineSystem {
    void FixedStep(float) override { g_events.push_back("step.FixedStep"); }
    void Render() override { g_events.push_back("step.Render"); }
};
struct NoHooks : EngineSystem {};
}  // namespace

// Every hook reaches each system that overrides it, however it was declared, in the order the
// systems were added, between the components' callbacks as before.
TEST_F(LifecycleTest, SystemHooksReachEveryOverrideInTheOrderAdded) {
    engine.RegisterScene("s", [](Engine&) {});
    engine.AddSystem<Hooks>()->id = "a";
    engine.AddSystem<NoHooks>();
    engine.AddSystem<StepAndRender>();
    engine.AddSystem<InheritedHooks>()->id = "b";
    GameObject* tpl = recorderTemplate(engine, "r");
    GameObject* go = engine.Instantiate(tpl);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.Enabled.Transform", "b.Enabled.Transform", "r.Awake",
                                                  "a.Enabled.Recorder", "b.Enabled.Recorder", "r.OnEnable"}));
    g_events.clear();
    engine.Frame(0.02f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.BeginFrame", "b.BeginFrame", "r.Start", "r.FixedUpdate",
                                                  "step.FixedStep", "r.Update", "a.AfterUpdate", "b.AfterUpdate",
                                                  "r.LateUpdate", "step.Render", "a.EndOfFrame", "b.EndOfFrame"}));
    g_events.clear();
    go->SetActive(false);
    EXPECT_EQ(g_events, (std::vector<std::string>{"a.Disabled.Transform", "b.Disabled.Transform", "a.Disabled.Recorder",
                                                  "b.Disabled.Recorder", "r.OnDisable"}));
    g_events.clear();
    engine.LoadSceneNow("s");  // the copy, then the template (which never woke)
    const std::vector<std::string> destroyed{"a.Destroyed.Transform", "b.Destroyed.Transform", "a.Destroyed.Recorder",
                                             "b.Destroyed.Recorder"};
    std::vector<std::string> expected{"r.OnDestroy"};
    expected.insert(expected.end(), destroyed.begin(), destroyed.end());
    expected.insert(expected.end(), destroyed.begin(), destroyed.end());
    expected.insert(expected.end(), {"a.Unloaded", "b.Unloaded"});
    EXPECT_EQ(g_events, expected);
}

namespace {
// Frame callbacks reach a class through every way of declaring them.
struct Quiet : Component {
    ENG_COMPONENT(Quiet)
public:
    std::string id;
};
struct LoudBase : Component {
    std::string id;
    void Update() override { g_events.push_back(id + ".Update"); }
};
struct LoudInherited : LoudBase {  // overrides only through its base
    ENG_COMPONENT(LoudInherited)
};
struct LoudWithoutMacro : Quiet {  // forgot ENG_COMPONENT: inherits Quiet's answer
public:
    void LateUpdate() override { g_events.push_back(id + ".LateUpdate"); }
};
struct LoudPrivate : Component {
    ENG_COMPONENT(LoudPrivate)
public:
    std::string id;

private:
    void FixedUpdate() override { g_events.push_back(id + ".FixedUpdate"); }
};
}  // namespace

TEST_F(LifecycleTest, FrameCallbacksReachEveryOverride) {
    GameObject* go = engine.CreateObject("x");
    go->AddComponent<Quiet>()->id = "q";
    go->AddComponent<LoudInherited>()->id = "i";
    go->AddComponent<LoudWithoutMacro>()->id = "w";
    go->AddComponent<LoudPrivate>()->id = "p";
    engine.Frame(0.001f);  // Start
    g_events.clear();
    engine.Frame(0.02f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"p.FixedUpdate", "i.Update", "w.LateUpdate"}));
    // Switched off and on again, with a newcomer: each still visited once, in order of enabling.
    go->SetActive(false);
    go->SetActive(true);
    GameObject* other = engine.CreateObject("y");
    other->AddComponent<LoudInherited>()->id = "j";
    engine.Frame(0.001f);
    g_events.clear();
    engine.Frame(0.001f);
    EXPECT_EQ(g_events, (std::vector<std::string>{"i.Update", "j.Update", "w.LateUpdate"}));
}

// Switched-off components leave holes in the frame lists that are packed only now and then:
// the callbacks must keep the order of enabling whether a list was packed or not.
TEST_F(LifecycleTest, PooledObjectsKeepTheOrderOfEnablingThroughPackedAndUnpackedLists) {
    std::vector<GameObject*> objects;
    for (int i = 0; i < 12; ++i) {
        objects.push_back(engine.CreateObject("o" + std::to_string(i)));
        addRecorder(objects.back(), std::to_string(i));
    }
    auto updates = [&] {
        g_events.clear();
        engine.Frame(0.001f);
        std::string order;
        for (const std::string& e : g_events)
            if (e.size() > 7 && e.compare(e.size() - 7, 7, ".Update") == 0) order += e.substr(0, e.size() - 7) + " ";
        return order;
    };
    EXPECT_EQ(updates(), "0 1 2 3 4 5 6 7 8 9 10 11 ");
    struct Step {
        std::vector<int> off, on;
        const char* order;
    };
    const Step steps[] = {
        {{1, 5}, {}, "0 2 3 4 6 7 8 9 10 11 "},  // a few holes: left in place
        {{}, {1}, "0 2 3 4 6 7 8 9 10 11 1 "},   // back on: last in line
        {{0, 2, 3}, {}, "4 6 7 8 9 10 11 1 "},   // enough holes to pack
        {{}, {5, 0}, "4 6 7 8 9 10 11 1 5 0 "},  // after packing, newcomers still go last
        {{11}, {11}, "4 6 7 8 9 10 1 5 0 11 "},  // off and on within one frame
    };
    for (const Step& step : steps) {
        for (int i : step.off) objects[static_cast<size_t>(i)]->SetActive(false);
        for (int i : step.on) objects[static_cast<size_t>(i)]->SetActive(true);
        EXPECT_EQ(updates(), step.order);
    }
}

// The systems' casts are learnt once per concrete class: every later answer, for another object
// of that class too, must be what the first one was, and a class that inherits its base's table
// must not teach that table about itself.
TEST_F(LifecycleTest, ComponentCastsAnswerLikeTheirFirstTimeForEveryObjectOfAClass) {
    GameObject* go = engine.CreateObject("x");
    auto* loud = go->AddComponent<LoudWithoutMacro>();  // first, so that Quiet's table is asked through it
    auto* quiet = go->AddComponent<Quiet>();
    auto* derived = go->AddComponent<Derived>();
    auto* base = go->AddComponent<Base>();
    auto* with = go->AddComponent<WithInterface>();
    ASSERT_NE(static_cast<void*>(static_cast<Interface*>(with)), static_cast<void*>(with));
    struct Case {
        Component* c;
        const void *asBase, *asDerived, *asInterface, *asQuiet, *asLoud;
    };
    const Case cases[] = {
        {loud, nullptr, nullptr, nullptr, static_cast<Quiet*>(loud), loud},
        {quiet, nullptr, nullptr, nullptr, quiet, nullptr},
        {derived, static_cast<Base*>(derived), derived, nullptr, nullptr, nullptr},
        {base, base, nullptr, nullptr, nullptr, nullptr},
        {with, nullptr, nullptr, static_cast<Interface*>(with), nullptr, nullptr},
    };
    for (int round = 0; round < 2; ++round)
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(k.c->TypeName()) + " round " + std::to_string(round));
            EXPECT_EQ(ComponentCast<Base>(k.c), k.asBase);
            EXPECT_EQ(ComponentCast<Derived>(k.c), k.asDerived);
            EXPECT_EQ(ComponentCast<Interface>(k.c), k.asInterface);
            EXPECT_EQ(ComponentCast<Quiet>(k.c), k.asQuiet);
            EXPECT_EQ(ComponentCast<LoudWithoutMacro>(k.c), k.asLoud);
        }
    // Another object of a class already learnt, at another address.
    GameObject* copy = engine.Instantiate(go);
    auto* with2 = copy->GetComponent<WithInterface>();
    ASSERT_NE(with2, with);
    EXPECT_EQ(ComponentCast<Interface>(with2), static_cast<Interface*>(with2));
    EXPECT_EQ(ComponentCast<Base>(copy->GetComponent<Derived>()), copy->GetComponent<Base>());
    EXPECT_EQ(ComponentCast<Base>(static_cast<Component*>(nullptr)), nullptr);
    const Component* constDerived = derived;
    EXPECT_EQ(ComponentCast<Derived>(constDerived), derived);
}

TEST_F(LifecycleTest, DestroysFreeExactlyTheirObjectsAcrossManyFramesAndKeepTheOrder) {
    // Enough destroys, spread over frames, that the object list is packed between them and the
    // survivors move to new places; later objects join in between.
    std::vector<Ref<GameObject>> refs;
    auto make = [&] {
        GameObject* g = engine.CreateObject("o" + std::to_string(refs.size()));
        addRecorder(g, g->name);
        refs.emplace_back(g);
    };
    for (int i = 0; i < 8; ++i) make();
    const std::vector<std::vector<int>> rounds = {{0}, {5, 1}, {2}, {3, 6}, {}, {9}, {4, 11}, {8}};
    std::vector<bool> gone(8, false);
    for (size_t r = 0; r < rounds.size(); ++r) {
        if (r == 4)
            for (int i = 0; i < 4; ++i) make(), gone.push_back(false);
        for (int i : rounds[r]) {
            engine.Destroy(refs[static_cast<size_t>(i)].get());
            gone[static_cast<size_t>(i)] = true;
        }
        engine.Frame(0.001f);
        std::vector<std::string> expected;
        for (size_t i = 0; i < refs.size(); ++i) {
            EXPECT_EQ(static_cast<bool>(refs[i]), !gone[i]) << "object " << i << " after round " << r;
            if (!gone[i]) expected.push_back("o" + std::to_string(i));
        }
        std::vector<std::string> seen;
        for (Recorder* rec : engine.FindObjectsOfType<Recorder>()) seen.push_back(rec->gameObject()->name);
        EXPECT_EQ(seen, expected) << "after round " << r;
        EXPECT_EQ(engine.objectCount(), expected.size());
    }
    EXPECT_EQ(engine.Find("o10")->name, "o10");
}
