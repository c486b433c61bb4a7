#pragma once
// Moves an installation left under the former product name to the current one, once: the program
// file, then the saved server, pinned certificates, saved passwords, chat logs and sound packs that
// still belong to the former name or host. Every failure is silent and start-up goes on.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

class UserDefaults;

struct Rename {
    Rename() = delete;

    static constexpr std::string_view formerProgram = "blimmet";
    static constexpr std::string_view currentProgram = "velmorin";
    static constexpr std::string_view doneKey = "renamedToVelmorin";
    static constexpr std::string_view serverKey = "server";
    static constexpr std::string_view logFolderKey = "transcripts.folder";

    struct Hosts {
        std::string former; // both lower-case; empty renames no server
        std::string current;
        static Hosts built();
    };
    // The member's folders that hold the former name's files.
    struct Folders {
        std::filesystem::path documents; // "Blimmet Logs" / "Velmorin Logs"
        std::filesystem::path dataHome;  // "Blimmet/Sound Packs" / "Velmorin/Sound Packs"
        static Folders standard();
    };

    // Renames the running program from the former name beside itself and relaunches the renamed copy;
    // returns when there is nothing to move or the move could not be completed.
    static void renameProgram(const std::filesystem::path& executable);
    static void migrate(UserDefaults& defaults, const Folders& folders, const Hosts& hosts,
                        std::string_view defaultServer);
    // The same server under the current host, or nothing when the text does not name the former host.
    static std::optional<std::string> renamedServer(std::string_view server, const Hosts& hosts);

private:
    static void moveServer(UserDefaults& defaults, const Hosts& hosts);
    static void moveFolders(UserDefaults& defaults, const Folders& folders);
};

} // namespace velmorin
