#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "app/Runner.h"
#include "support/HeadlessLaunch.h"
#include "support/TempDataDir.h"

namespace {

bool Mapped(const std::string& library) {
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);)
        if (line.find(library) != std::string::npos) return true;
    return false;
}

// A headless run never opens a window or a sound device, nor draws, so it should not pay for
// loading the libraries behind them (the GL loader included). Checked in a process of its own,
// which no window test has touched.
TEST(HeadlessStart, LoadsNeitherTheWindowNorTheSoundLibrary) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool clean = [] {
                testsupport::TempDataDir dir;
                LaunchOptions o = testsupport::FreshHeadlessLaunch(dir.path(), 1);
                o.frames = 30;
                testing::internal::CaptureStdout();
                int code = RunGame(o);
                testing::internal::GetCapturedStdout();
                return code == 0 && !Mapped("libSDL2") && !Mapped("libopenal") && !Mapped("libepoxy");
            }();
            std::_Exit(clean ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
