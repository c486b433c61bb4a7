/*
 * Takes the library overrides out of the environment and executes the running program again in the
 * same process. The names that are set are collected first, and with none set nothing else
 * happens; that also prevents a loop, since the new image starts without them. A successful
 * execution never returns, so what follows it runs only on failure.
 */
#include "app/platform/launch_guard.hpp"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace velmorin {
namespace {

std::optional<std::string> runningExecutable() {
    std::error_code error;
    // The link comes from Linux's /proc; where it can't be read there is no path, and the relaunch
    // is skipped.
    const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || path.empty()) {
        return std::nullopt;
    }
    return path.string();
}

void writeError(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fflush(stderr);
}

} // namespace

std::vector<std::string> LaunchGuard::presentOverrides() {
    std::vector<std::string> present;
    for (std::string_view name : overrides) {
        if (std::getenv(std::string(name).c_str()) != nullptr) {
            present.emplace_back(name);
        }
    }
    return present;
}

std::string LaunchGuard::relaunchLine(const std::vector<std::string>& names) {
    std::string line = "Velmorin: relaunching without ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        line += (i == 0 ? "" : ", ") + names[i];
    }
    return line + ", which breaks image decoding.\n";
}

void LaunchGuard::relaunchWithoutLibraryOverrides(const std::vector<std::string>& arguments) {
    if (presentOverrides().empty()) {
        return;
    }
    relaunchWithoutLibraryOverrides(arguments, runningExecutable());
}

void LaunchGuard::relaunchWithoutLibraryOverrides(const std::vector<std::string>& arguments,
                                                  const std::optional<std::string>& executable) {
    const std::vector<std::string> present = presentOverrides();
    if (present.empty() || !executable) {
        return;
    }
    writeError(relaunchLine(present));
    // Has to come before execv, which passes the current environment on to the new image.
    for (const std::string& name : present) {
        unsetenv(name.c_str());
    }
    // execv wants pointers to writable characters, so each argument is copied. Every copy is its
    // own allocation and stays put while the vectors grow.
    std::vector<std::unique_ptr<char[]>> copies;
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
        copies.push_back(std::make_unique<char[]>(argument.size() + 1));
        std::copy(argument.begin(), argument.end(), copies.back().get());
        copies.back()[argument.size()] = '\0';
        argv.push_back(copies.back().get());
    }
    argv.push_back(nullptr);
    execv(executable->c_str(), argv.data());
    // Kept at once, because building and writing the message may change errno.
    const int failure = errno;
    writeError("Velmorin: relaunch failed (errno " + std::to_string(failure) + "); continuing.\n");
}

} // namespace velmorin
