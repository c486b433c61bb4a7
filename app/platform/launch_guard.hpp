#pragma once
// Library-override variables in the environment break image decoding in this process. The guard
// removes them and replaces the process with a fresh copy of the same program and arguments; when
// nothing needs removing, or the re-execution fails, start-up simply goes on.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

struct LaunchGuard {
    LaunchGuard() = delete;

    static constexpr std::array<std::string_view, 6> overrides{"DYLD_LIBRARY_PATH",     "DYLD_FRAMEWORK_PATH",
                                                               "DYLD_INSERT_LIBRARIES", "LD_PRELOAD",
                                                               "LD_LIBRARY_PATH",       "LD_AUDIT"};

    // `arguments` is the command line as the program was started, the program name first.
    static void relaunchWithoutLibraryOverrides(const std::vector<std::string>& arguments);
    // The same with the executable given (tests); nothing happens without one.
    static void relaunchWithoutLibraryOverrides(const std::vector<std::string>& arguments,
                                                const std::optional<std::string>& executable);
    // The override names set in this environment (an empty value counts), in the order above.
    static std::vector<std::string> presentOverrides();
    static std::string relaunchLine(const std::vector<std::string>& names);
};

} // namespace velmorin
