// The launch guard in this process: which variables it names and in which order, and that a failed
// re-execution reports errno and returns with the variables gone.
#include "app/platform/launch_guard.hpp"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

namespace velmorin {
namespace {

// Sets the variables for one test and restores what was there.
class OverrideVariables : public ::testing::Test {
protected:
    // Clears what it finds as well as saving it, so a variable exported by the shell that runs the
    // tests can't make the first presentOverrides() come back non-empty.
    void SetUp() override {
        for (std::string_view name : LaunchGuard::overrides) {
            // Only a null pointer means absent, so a variable set to the empty string is saved
            // too. The copy into saved_ has to come before unsetenv, after which the pointer may
            // no longer be valid.
            if (const char* value = std::getenv(std::string(name).c_str())) {
                saved_.emplace_back(name, value);
            }
            unsetenv(std::string(name).c_str());
        }
    }
    // Unsets the whole list before restoring, so a variable that a test added and that wasn't
    // there before doesn't leak into the next test.
    void TearDown() override {
        for (std::string_view name : LaunchGuard::overrides) {
            unsetenv(std::string(name).c_str());
        }
        for (const auto& [name, value] : saved_) {
            setenv(name.c_str(), value.c_str(), 1);
        }
    }

private:
    std::vector<std::pair<std::string, std::string>> saved_;
};

TEST_F(OverrideVariables, NamesPresentVariablesInTheirFixedOrderEmptyIncluded) {
    EXPECT_TRUE(LaunchGuard::presentOverrides().empty());
    // Set in another order than the one expected below, which shows that the result follows the
    // guard's own list and not the environment.
    setenv("LD_AUDIT", "", 1);
    setenv("DYLD_INSERT_LIBRARIES", "x", 1);
    setenv("DYLD_FRAMEWORK_PATH", "", 1);
    setenv("DYLD_LIBRARY_PATH", "y", 1);
    const auto names = LaunchGuard::presentOverrides();
    EXPECT_EQ(names, (std::vector<std::string>{"DYLD_LIBRARY_PATH", "DYLD_FRAMEWORK_PATH",
                                               "DYLD_INSERT_LIBRARIES", "LD_AUDIT"}));
    EXPECT_EQ(LaunchGuard::relaunchLine({"DYLD_FRAMEWORK_PATH"}),
              "Velmorin: relaunching without DYLD_FRAMEWORK_PATH, which breaks image decoding.\n");
}

TEST_F(OverrideVariables, NothingHappensWithoutVariablesOrWithoutAPath) {
    ::testing::internal::CaptureStderr();
    // Each call lacks one of the two things a relaunch needs: here there is a path but no
    // variable, below a variable but no path. Both must stay silent, and the second must leave
    // LD_PRELOAD set.
    LaunchGuard::relaunchWithoutLibraryOverrides({"velmorin"}, std::string("/nonexistent"));
    setenv("LD_PRELOAD", "", 1);
    LaunchGuard::relaunchWithoutLibraryOverrides({"velmorin"}, std::nullopt);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(std::getenv("LD_PRELOAD"), nullptr);
}

TEST_F(OverrideVariables, AFailedRelaunchReportsErrnoAndStartUpGoesOn) {
    QTemporaryDir folder;
    const QString notExecutable = folder.filePath(QStringLiteral("velmorin"));
    QFile file(notExecutable);
    // A file created this way has no execute permission, so running it is refused with EACCES, the
    // number expected in the second line of output.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();
    setenv("DYLD_FRAMEWORK_PATH", "", 1);
    setenv("LD_AUDIT", "", 1);
    ::testing::internal::CaptureStderr();
    LaunchGuard::relaunchWithoutLibraryOverrides({"velmorin", "--print-menus"}, notExecutable.toStdString());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Velmorin: relaunching without DYLD_FRAMEWORK_PATH, LD_AUDIT, which breaks image decoding.\n"
              "Velmorin: relaunch failed (errno " +
                  std::to_string(EACCES) + "); continuing.\n");
    // The variables are gone although the relaunch failed, so the process that goes on runs
    // without them.
    EXPECT_EQ(std::getenv("DYLD_FRAMEWORK_PATH"), nullptr);
    EXPECT_EQ(std::getenv("LD_AUDIT"), nullptr);
}

} // namespace
} // namespace velmorin
