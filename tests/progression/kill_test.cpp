#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ProgressionTestUtil.h"
#include "game/progression/SaveFileFormat.h"

namespace {

class KilledWhileSaving : public progtest::FreshGame {};

// A child process saves over and over; once it has done `n` saves it says so through a pipe and
// goes on saving until it is killed. Whatever moment the kill lands on, the file on disk is a
// whole save: the last one finished or the one being written.
TEST_F(KilledWhileSaving, LeavesTheOldOrTheNewFileWhole) {
    for (int round = 0; round < 12; ++round) {
        const int n = 1 + round * 5;
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            for (int i = 1; i < n + 100000; ++i) {
                Var::totalScore = i;
                Var::gameCount = i;
                Var::selectedShipName = "boat" + std::to_string(i);  // the file's length changes too
                if (!Var::SaveData()) ::_exit(2);
                if (i == n && ::write(pipeFds[1], "x", 1) != 1) ::_exit(3);
            }
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        char c = 0;
        ASSERT_EQ(::read(pipeFds[0], &c, 1), 1) << "the child stopped before " << n << " saves";
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ::close(pipeFds[0]);
        ASSERT_TRUE(WIFSIGNALED(status));

        auto rec = SaveFileFormat::ReadSaveData(progtest::readFile(dir.file("saveData.bin")));
        ASSERT_TRUE(rec) << "round " << round;
        EXPECT_GE(rec->totalScore, n);
        EXPECT_EQ(rec->gameCount, static_cast<int>(rec->totalScore));
        EXPECT_EQ(rec->selectedShipName, "boat" + std::to_string(rec->gameCount));

        Var::LoadData();
        EXPECT_EQ(Var::gameCount, rec->gameCount);
        EXPECT_TRUE(eng::Log::Captured().empty()) << eng::Log::Captured()[0].text;
    }
}

}  // namespace
