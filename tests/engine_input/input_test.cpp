/*
 * Feeds the static Input class from sources the tests control and checks what game code would
 * read. A test changes the source, runs an engine frame, which polls it, then reads Input; a
 * change stays unseen until that frame. The fixture gives each test a fresh engine and
 * ScriptedInput, but Input, Screen and Log are global, so sources are installed per test and log
 * captures are stopped again. Timed scripts, key names and screen sizes are checked as well.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/Screen.h"
#include "engine/input/ScriptedInput.h"
#include "engine/log/Log.h"

using namespace eng;

namespace {

class InputTest : public ::testing::Test {
protected:
    // Input is static and outlives the test, so the source of the test before has to be replaced
    // here.
    void SetUp() override { Input::SetSource(scripted); }
    // The script times below are counted in this default step: the second frame reaches 0.2 s.
    void Frame(float dt = 0.1f) { engine.Frame(dt); }
    Engine engine;
    std::shared_ptr<ScriptedInput> scripted = std::make_shared<ScriptedInput>();
};

// Held / went down / went up, for a key or the primary pointer.
struct Edges {
    bool held, down, up;
    // Lets EXPECT_EQ check the three flags at once.
    bool operator==(const Edges&) const = default;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the same namespace as
// Edges.
void PrintTo(const Edges& e, std::ostream* os) {
    *os << "{held " << e.held << ", down " << e.down << ", up " << e.up << "}";
}

Edges keyEdges(KeyCode k) { return {Input::GetKey(k), Input::GetKeyDown(k), Input::GetKeyUp(k)}; }
Edges pointerEdges() { return {Input::GetMouseButton(0), Input::GetMouseButtonDown(0), Input::GetMouseButtonUp(0)}; }

}  // namespace

TEST_F(InputTest, DownAndUpLastExactlyOneFrame) {
    struct Case {
        const char* what;
        std::function<void(bool)> set;
        std::function<Edges()> read;
    };
    std::vector<Case> cases = {
        {"key", [&](bool on) { on ? scripted->PressKey(KeyCode::UpArrow) : scripted->ReleaseKey(KeyCode::UpArrow); },
         [] { return keyEdges(KeyCode::UpArrow); }},
        {"joystick button",
         [&](bool on) { on ? scripted->PressKey(JoystickButton(7)) : scripted->ReleaseKey(JoystickButton(7)); },
         [] { return keyEdges(KeyCode::JoystickButton7); }},
        {"pointer", [&](bool on) { on ? scripted->HoldPointer(100, 200) : scripted->ReleasePointer(); },
         [] { return pointerEdges(); }},
    };
    // The cases share one engine and source; each ends on a frame where nothing is held or
    // changing, so the next starts from rest.
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(true);
        EXPECT_EQ(c.read(), (Edges{false, false, false})) << "nothing is seen before the next poll";
        Frame();
        EXPECT_EQ(c.read(), (Edges{true, true, false}));
        Frame();
        EXPECT_EQ(c.read(), (Edges{true, false, false}));
        c.set(false);
        Frame();
        EXPECT_EQ(c.read(), (Edges{false, false, true}));
        Frame();
        EXPECT_EQ(c.read(), (Edges{false, false, false}));
    }
}

TEST_F(InputTest, EveryReadInOneFrameSeesTheSameEdge) {
    // Two physics steps in one frame both see the key go down; the next frame does not.
    struct Reader : Component {
        ENG_COMPONENT(Reader)
    public:
        std::vector<bool> downs;
        void FixedUpdate() override { downs.push_back(Input::GetKeyDown(KeyCode::Space)); }
        void Update() override { downs.push_back(Input::GetKeyDown(KeyCode::Space)); }
    };
    Reader* r = engine.CreateObject("reader")->AddComponent<Reader>();
    Frame(0.01f);  // Start runs; no physics step yet
    // Drops the reads of the first frame, made before the key was pressed.
    r->downs.clear();
    scripted->PressKey(KeyCode::Space);
    // The counts fit a physics step of 0.02 s: this frame has two steps plus Update, three reads
    // that see the press, and the next has one step plus Update, both false. The 0.01 s left over
    // from the first frame keeps the sums clear of a step boundary.
    Frame(0.04f);
    Frame(0.02f);
    EXPECT_EQ(r->downs, (std::vector<bool>{true, true, true, false, false}));
}

TEST_F(InputTest, TapShorterThanAFrameIsSeenForOneFrame) {
    scripted->PressKey(KeyCode::Escape);
    scripted->ReleaseKey(KeyCode::Escape);
    scripted->HoldPointer(5, 5);
    scripted->ReleasePointer();
    // Press and release both fall before this poll. The press is shown now and the release is held
    // back one frame, or a quick tap would be lost.
    Frame();
    EXPECT_EQ(keyEdges(KeyCode::Escape), (Edges{true, true, false}));
    EXPECT_EQ(pointerEdges(), (Edges{true, true, false}));
    Frame();
    EXPECT_EQ(keyEdges(KeyCode::Escape), (Edges{false, false, true}));
    EXPECT_EQ(pointerEdges(), (Edges{false, false, true}));
}

TEST_F(InputTest, HorizontalAxisIsClampedAndUnknownAxesReadZero) {
    Log::StartCapture();
    struct Case {
        float set, read;
    };
    // NaN needs its own rule, since it compares false with both limits and would pass through an
    // ordinary clamp unchanged.
    for (Case c : {Case{0.5f, 0.5f}, Case{-1.0f, -1.0f}, Case{3.0f, 1.0f}, Case{-7.0f, -1.0f}, Case{NAN, 0.0f}}) {
        scripted->SetAxis("Horizontal", c.set);
        Frame();
        EXPECT_EQ(Input::GetAxis("Horizontal"), c.read) << "set " << c.set;
    }
    EXPECT_EQ(Input::GetAxis("Vertical"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Throttle"), 0.0f);
    EXPECT_EQ(Input::GetAxis("Throttle"), 0.0f);
    size_t lines = 0;
    // Adds 1 for a line with the message, so two reads of the unknown axis must leave a total of
    // 1.
    for (auto& l : Log::Captured()) lines += l.text.find("Input axis 'Throttle' is not set up") != std::string::npos;
    EXPECT_EQ(lines, 1u) << "reported once, not every frame";
    Log::StopCapture();
}

TEST_F(InputTest, PointerAlsoReportsATouchWithPhases) {
    // Canceled stands for a touch count other than 1; no step here expects it, so a missing or
    // extra touch fails the comparison.
    auto phase = [] { return Input::touchCount() == 1 ? Input::GetTouch(0).phase : TouchPhase::Canceled; };
    scripted->HoldPointer(100, 300);
    Frame();
    EXPECT_EQ(phase(), TouchPhase::Began);
    EXPECT_EQ(Input::mousePosition(), Vector2(100, 300));
    Frame();
    EXPECT_EQ(phase(), TouchPhase::Stationary);
    scripted->HoldPointer(130, 290);  // a drag
    Frame();
    EXPECT_EQ(phase(), TouchPhase::Moved);
    // The move since the last poll: (130 - 100, 290 - 300).
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, Vector2(30, -10));
    scripted->ReleasePointer();
    // The touch is still counted in the frame that reports Ended and is gone in the one after.
    Frame();
    EXPECT_EQ(phase(), TouchPhase::Ended);
    Frame();
    EXPECT_EQ(Input::touchCount(), 0);
    Log::StartCapture();
    Touch none = Input::GetTouch(0);
    EXPECT_EQ(none.fingerId, -1);
    EXPECT_TRUE(Log::Contains("Input.GetTouch: index 0 is out of range (touchCount 0)"));
    Log::StopCapture();
}

TEST_F(InputTest, ScriptedTimelineFollowsTheUnscaledClockByDefault) {
    ASSERT_TRUE(
        scripted->LoadScript("# tutorial flip\n"
                             "0.2 hold 540 960\n"
                             "0.2 key UpArrow down\n"
                             "0.4 release\n"
                             "0.4 tap Escape\n"
                             "0.5 axis Horizontal -0.5\n"
                             "0.5 key UpArrow up\n"));
    engine.SetTimeScale(0.0f);  // the game is paused: a script must still be able to let go
    std::vector<std::string> seen;
    // The digits are pointer held, UpArrow held and Escape went down, followed by the axis cut to
    // four characters. At 0.1 nothing is due; 0.2 gives 110 and 0.3 the same; at 0.4 the pointer
    // is released and Escape tapped, 011; at 0.5 UpArrow is let go and the axis reads -0.5.
    for (int i = 0; i < 6; ++i) {
        Frame();
        seen.push_back(std::to_string(Input::GetMouseButton(0)) + std::to_string(Input::GetKey(KeyCode::UpArrow)) +
                       std::to_string(Input::GetKeyDown(KeyCode::Escape)) + " " +
                       std::to_string(Input::GetAxis("Horizontal")).substr(0, 4));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"000 0.00", "110 0.00", "110 0.00", "011 0.00", "000 -0.5", "000 -0.5"}));
    EXPECT_EQ(scripted->pendingEvents(), 0u);
}

TEST_F(InputTest, ScriptedTimelineOnTheScaledClockWaitsWhilePaused) {
    auto scaled = std::make_shared<ScriptedInput>(ScriptedInput::Clock::Scaled);
    Input::SetSource(scaled);
    // Due at 0.1 s of scaled time. Three frames at scale 0 add nothing to that clock, then one 0.1
    // s frame at scale 1 reaches it.
    scaled->At(0.1, [](ScriptedInput& in) { in.PressKey(KeyCode::A); });
    engine.SetTimeScale(0.0f);
    for (int i = 0; i < 3; ++i) Frame();
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    engine.SetTimeScale(1.0f);
    Frame();
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::A));
}

TEST_F(InputTest, BadScriptLinesAreLoggedAndSkipped) {
    Log::StartCapture();
    // LoadScript returns false when lines are bad, yet keeps the good one: of eight lines the
    // first alone is queued. An axis value of 2 is refused here, whereas a 3 given to SetAxis
    // reads back as 1.
    EXPECT_FALSE(
        scripted->LoadScript("0.1 key D down\n"
                             "soon hold 1 2\n"
                             "0.1 hold 1\n"
                             "0.1 key Hyperspace down\n"
                             "0.1 key D sideways\n"
                             "0.1 axis Horizontal 2\n"
                             "-1 release\n"
                             "0.1 jump\n",
                             "race.input"));
    // Messages count lines from 1 and start with the name passed to LoadScript.
    for (const char* line : {"race.input line 2: the time must be a number", "race.input line 3: hold needs two",
                             "race.input line 4: unknown key 'Hyperspace'", "race.input line 5: a key goes down or up",
                             "race.input line 6: axis needs a name and a value from -1 to 1",
                             "race.input line 7: the time must be", "race.input line 8: unknown event 'jump'"})
        EXPECT_TRUE(Log::Contains(line)) << line;
    EXPECT_EQ(scripted->pendingEvents(), 1u);
    Frame();
    Frame();
    EXPECT_TRUE(Input::GetKey(KeyCode::D)) << "the good line still runs";
    Log::StopCapture();
}

TEST_F(InputTest, NullSourceAndNoEngineReadNothing) {
    // Held on the old source, so a read that still reached it would show.
    scripted->PressKey(KeyCode::Space);
    scripted->HoldPointer(10, 10);
    Input::SetSource(nullptr);  // back to the null source
    Frame();
    EXPECT_FALSE(Input::anyKey());
    EXPECT_EQ(Input::touchCount(), 0);
    EXPECT_EQ(Input::mousePosition(), Vector2(0, 0));
    EXPECT_FALSE(Input::GetKey(KeyCode::None));
    EXPECT_FALSE(Input::GetMouseButton(7));
}

TEST(KeyCodeNames, RoundTripForEveryKey) {
    // Relies on key values running from 0 to kKeyCodeCount - 1. Two keys sharing a name would fail
    // here, as a name leads back to one key.
    for (int i = 0; i < kKeyCodeCount; ++i) {
        auto k = static_cast<KeyCode>(i);
        EXPECT_EQ(KeyCodeFromName(KeyCodeName(k)), k) << KeyCodeName(k);
    }
    EXPECT_STREQ(KeyCodeName(KeyCode::F11), "F11");
    EXPECT_EQ(JoystickButton(19), KeyCode::JoystickButton19);
    // Button 19 is valid and 20 is not; it must give None, not whatever value follows in the enum.
    EXPECT_EQ(JoystickButton(20), KeyCode::None);
    EXPECT_EQ(KeyCodeFromName("uparrow"), KeyCode::None);
}

TEST(ScreenSize, RejectsSizesThatAreNotPositive) {
    Log::StartCapture();
    EXPECT_TRUE(Screen::SetSize(540, 960));
    EXPECT_FALSE(Screen::SetSize(0, 960));
    EXPECT_EQ(Screen::width, 540);
    // Width over height: 540 / 960. The refused 0x960 has changed nothing.
    EXPECT_FLOAT_EQ(Screen::aspect(), 0.5625f);
    EXPECT_TRUE(Log::Contains("Screen size 0x960 is not valid; keeping 540x960"));
    Screen::SetSize(1080, 1920);
    Log::StopCapture();
}

namespace {
// A source that only answers key by key, as a device source does.
struct KeyByKey final : InputSource {
    bool MouseButton(int) const override { return false; }
    Vector2 PointerPosition() const override { return Vector2(0.0f); }
    int TouchCount() const override { return 0; }
    Touch GetTouch(int) const override { return {}; }
    // Answers yes for key number 0 too. The test expects that key to read as not held, so Input
    // must not pass this answer on.
    bool Key(KeyCode key) const override {
        return key == KeyCode::UpArrow || key == KeyCode::Escape || static_cast<int>(key) == 0;
    }
    float Axis(std::string_view) const override { return 0.0f; }
};
}  // namespace

TEST_F(InputTest, EveryKeyIsReadFromASourceThatAnswersKeyByKey) {
    Input::SetSource(std::make_shared<KeyByKey>());
    Frame();
    for (int k = 0; k < kKeyCodeCount; ++k) {
        const auto key = static_cast<KeyCode>(k);
        const bool held = key == KeyCode::UpArrow || key == KeyCode::Escape;
        EXPECT_EQ(Input::GetKey(key), held) << KeyCodeName(key);
    }
    Input::SetSource(scripted);
}
