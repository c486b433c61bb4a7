#pragma once
// Screenshot mode: "--snapshots <folder>" renders the demonstration scenes into the folder and ends.
#include <QString>

#include <optional>
#include <string>
#include <vector>

namespace velmorin {

class UserDefaults;

struct Snapshots {
    // The argument after the first "--snapshots"; absent when it is missing or last.
    static std::optional<QString> requestedDirectory(const std::vector<std::string>& arguments);
    // The member's settings give way to neutral ones kept only in memory, in the object the session
    // already holds.
    static void isolateSettings(UserDefaults& defaults);
    // Renders the scenes and ends the process.
    static void run(const QString& directory);
};

} // namespace velmorin
