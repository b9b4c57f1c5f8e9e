/*
 * Checks that a ShipSkin keeps its own record of animator parameters, in step with its animator
 * when it has one. SetDriveState writes two bools and two floats at once, and the single setters
 * must reach the same entries, so the tests alternate the two ways and read back both the record
 * and the animator. The record must also work without an animator, and a clone must not share it
 * with its original.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorPresets.h"
#include "engine/core/Engine.h"
#include "game/shop/ShipSkin.h"

namespace {

class ShipSkinParameters : public ::testing::Test {
protected:
    ShipSkin* MakeSkin(bool withAnimator) {
        eng::GameObject* go = engine.CreateObject("Skin");
        auto* skin = go->AddComponent<ShipSkin>();
        if (withAnimator) {
            auto c = std::make_shared<eng::AnimatorController>();
            c->AddState("Idle");
            // These are the four parameters that SetDriveState writes, so each value has a place
            // in the animator to land in.
            c->AddBool("Grounded").AddBool("Driving").AddFloat("Speed").AddFloat("FlipSpeed");
            skin->animator = eng::AttachAnimator(go, c, eng::Animator::UpdateMode::Normal);
        }
        return skin;
    }
    eng::Engine engine;
};

TEST_F(ShipSkinParameters, DriveStateIsRecordedAndToldToTheAnimatorInTheSameEntriesAsTheSetters) {
    ShipSkin* skin = MakeSkin(true);
    eng::Animator* a = skin->animator.get();
    ASSERT_NE(a, nullptr);

    // The setters write values that the drive state then reverses or replaces, so an entry it
    // missed would show.
    skin->SetAnimatorBool("Grounded", true);
    skin->SetAnimatorFloat("Speed", 9.0f);
    skin->SetDriveState(false, true, 1.5f, 0.25f);
    EXPECT_FALSE(skin->AnimatorBool("Grounded"));
    EXPECT_TRUE(skin->AnimatorBool("Driving"));
    EXPECT_EQ(skin->animatorFloats.at("Speed"), 1.5f);
    EXPECT_EQ(skin->animatorFloats.at("FlipSpeed"), 0.25f);
    EXPECT_FALSE(a->GetBool("Grounded"));
    EXPECT_TRUE(a->GetBool("Driving"));
    EXPECT_EQ(a->GetFloat("Speed"), 1.5f);
    EXPECT_EQ(a->GetFloat("FlipSpeed"), 0.25f);

    // The setters after a drive state write the same entries the drive state keeps writing.
    skin->SetAnimatorBool("Grounded", true);
    EXPECT_TRUE(skin->AnimatorBool("Grounded"));
    skin->SetDriveState(false, false, -2.0f, 0.0f);
    EXPECT_FALSE(skin->AnimatorBool("Grounded"));
    EXPECT_FALSE(skin->AnimatorBool("Driving"));
    // Both ways of writing have been mixed by now; a duplicate entry for a name would raise a
    // count above 2.
    EXPECT_EQ(skin->animatorBools.size(), 2u);
    EXPECT_EQ(skin->animatorFloats.size(), 2u);
    EXPECT_EQ(skin->animatorFloats.at("Speed"), -2.0f);
    EXPECT_EQ(a->GetFloat("Speed"), -2.0f);
}

TEST_F(ShipSkinParameters, AWithoutAnAnimatorStillRecordsItsDriveState) {
    ShipSkin* skin = MakeSkin(false);
    skin->SetDriveState(true, false, 3.0f, 0.5f);
    EXPECT_TRUE(skin->AnimatorBool("Grounded"));
    EXPECT_FALSE(skin->AnimatorBool("Driving"));
    EXPECT_EQ(skin->animatorFloats.at("FlipSpeed"), 0.5f);
}

TEST_F(ShipSkinParameters, ACloneRecordsItsDriveStateInItsOwnEntries) {
    for (bool withAnimator : {false, true}) {
        SCOPED_TRACE(withAnimator);
        ShipSkin* original = MakeSkin(withAnimator);
        // Set before the copy, so the clone starts with filled entries and not with an empty
        // record.
        original->SetDriveState(true, true, 4.0f, 1.0f);

        eng::GameObject* copy = engine.Instantiate(original->gameObject());
        ASSERT_NE(copy, nullptr);
        ShipSkin* clone = copy->GetComponent<ShipSkin>();
        ASSERT_NE(clone, nullptr);
        EXPECT_TRUE(clone->AnimatorBool("Grounded"));  // the clone starts with the original's record

        // All four values differ from the original's, so a write that reached the original's
        // entries would fail one of the last checks.
        clone->SetDriveState(false, false, -1.0f, 2.0f);
        EXPECT_FALSE(clone->AnimatorBool("Grounded"));
        EXPECT_EQ(clone->animatorFloats.at("Speed"), -1.0f);
        EXPECT_TRUE(original->AnimatorBool("Grounded"));
        EXPECT_TRUE(original->AnimatorBool("Driving"));
        EXPECT_EQ(original->animatorFloats.at("Speed"), 4.0f);
        EXPECT_EQ(original->animatorFloats.at("FlipSpeed"), 1.0f);
    }
}

}  // namespace
