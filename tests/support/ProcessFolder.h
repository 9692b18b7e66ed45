#pragma once
// The folder every test process works in, its own: before the first test it
// copies the folders the game writes (data/, saves/) from the folder the
// process was started in into a fresh temporary folder, links the large ones
// it only reads, and switches there; after the last test it switches back and
// removes it. Processes that ctest runs side by side in one folder then never
// share a save, progress or config file. Listing the tests makes no folder.
// One is registered in every test program (ProcessFolder.cpp); where a process
// runs many cases, it is made afresh, at the same path, before each case after
// the first.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace test {

class ProcessFolder : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;
    // Empties the folder and fills it again from the starting folder.
    void Refresh();

    // What the names of the folders of process `pid` start with, in the
    // temporary folder.
    static std::string NamePrefix(pid_t pid);
    // Removes the folders that ended processes left behind in `temporary`
    // (a crash or a kill never reaches TearDown); those of living processes
    // stay. The ids are this machine's: processes of another PID namespace
    // sharing the folder would need a TMPDIR of their own.
    static void RemoveLeftovers(const std::filesystem::path& temporary);

private:
    void Fill();

    std::filesystem::path m_start;
    std::filesystem::path m_path;
};

}  // namespace test
