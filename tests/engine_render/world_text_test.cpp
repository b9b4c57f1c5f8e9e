/*
 * Checks that a label placed in the world carries the camera's world rotation after a frame,
 * whatever turned in between. A list of changes runs in order on one engine, so a case starts from
 * the state the last one left. After the frame, a plain transform is turned by the ordinary
 * setter, and the local rotations of the two must match bit for bit.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/WorldText.h"

using namespace eng;

namespace {

// Comparing bytes is stricter than comparing values: 0.0 and -0.0 differ here, so a rotation that
// is merely close, or reached with other rounding, does not pass.
bool SameBits(const Quaternion& a, const Quaternion& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A label on a boat that turns, and a twin beside it turned the plain way every frame: the
// label keeps the rotation it was given while nothing turned, and follows every turn.
TEST(WorldTextTest, FacesTheCameraThroughEveryTurn) {
    Engine engine;
    GameObject* camObj = engine.CreateObject("Camera");
    camObj->tag = "MainCamera";
    Camera* cam = camObj->AddComponent<Camera>();
    GameObject* boat = engine.CreateObject("Boat");
    boat->transform()->SetRotation(Euler(0.0f, 30.0f, 10.0f));
    GameObject* labelObj = engine.CreateObject("Label", boat->transform());
    auto* label = labelObj->AddComponent<WorldText>();
    Transform* twinOnBoat = engine.CreateObject("Twin", boat->transform())->transform();
    Transform* twinAlone = engine.CreateObject("Twin alone")->transform();
    auto expectFacing = [&](const char* what) {
        // The twin must have the same parent as the label, because one world rotation gives
        // different local rotations under the turned boat and at the root.
        Transform* twin = labelObj->transform()->parent() ? twinOnBoat : twinAlone;
        twin->SetRotation(cam->transform()->rotation());
        EXPECT_TRUE(SameBits(labelObj->transform()->localRotation(), twin->localRotation())) << what;
    };
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    std::vector<Case> cases = {
        {"first frame", [] {}},
        {"nothing turned", [] {}},
        {"the camera turned", [&] { camObj->transform()->SetRotation(Euler(20.0f, -15.0f, 0.0f)); }},
        {"the boat turned", [&] { boat->transform()->Rotate(Vector3(0.0f, 45.0f, 5.0f)); }},
        {"the boat moved only", [&] { boat->transform()->Translate(Vector3(3.0f, 0.0f, 40.0f)); }},
        {"the label turned by someone else", [&] { labelObj->transform()->SetLocalRotation(Euler(0, 90, 0)); }},
        {"the label taken off the boat", [&] { labelObj->transform()->SetParent(nullptr, true); }},
    };
    for (auto& c : cases) {
        c.change();
        engine.Frame(0.02f);
        expectFacing(c.what);
    }
    labelObj->transform()->SetLocalRotation(Euler(5, 5, 5));
    label->FaceCamera(*cam);  // asked at once, not waiting for the frame
    expectFacing("asked directly");
}

}  // namespace
