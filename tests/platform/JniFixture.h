/*
 * Extends the ad tests with a bridge that calls into a real Java VM, and counts the captured log
 * lines that hold a given text.
 */
#pragma once
#include <algorithm>
#include <memory>

#include "AdsFixture.h"
#include "JavaVm.h"
#include "game/platform/JniAdsBridge.h"

// AdsTest with the JNI bridge over this process's Java VM (class path given at build time).
class JniAdsTest : public AdsTest {
protected:
    void SetUp() override {
        AdsTest::SetUp();
        ASSERT_NE(StartJavaVm(BOAT_JAVA_CLASS_PATH), nullptr) << "the Java VM did not start";
        env = MainEnv();
        auto made = std::make_unique<JniAdsBridge>(StartJavaVm(BOAT_JAVA_CLASS_PATH));
        // Taken before the move, which empties made; the pointer is good only while the ads
        // manager keeps this bridge.
        bridge = made.get();
        ads().SetBridge(std::move(made));
    }
    size_t LogLinesWith(const std::string& text) const {
        const auto& lines = eng::Log::Captured();
        return std::count_if(lines.begin(), lines.end(),
                             [&](const eng::Log::Line& l) { return l.text.find(text) != std::string::npos; });
    }

    JNIEnv* env = nullptr;
    JniAdsBridge* bridge = nullptr;
};
