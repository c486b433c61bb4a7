/*
 * Carries an installation over from the former name in two separate parts. One renames the
 * executable, lets a detached shell start it again and exits; the other moves saved data and then
 * sets a flag so that later starts skip it. Servers, pins and passwords move only if the build's
 * default server is the current host, while folders move regardless. What already exists under the
 * new name is kept, so a run that was cut short before the flag was set can be repeated.
 */
#include "app/platform/rename.hpp"
#include "app/widgets/text/std_text.hpp"

#include "clientkit/keychain/keychain.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/net/server_trust.hpp"
#include "clientkit/platform/user_defaults.hpp"

#include "build_info.hpp"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <cstdlib>

namespace velmorin {
namespace fs = std::filesystem;
namespace {

std::string lower(std::string_view text) {
    std::string out(text);
    // Taken as unsigned char because tolower is undefined for negative values, which a plain char
    // above 127 can have.
    std::ranges::transform(out, out.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string_view::npos) {
        return {};
    }
    // With " ab " the first kept index is 1 and the last 2, so the length is 2 - 1 + 1 = 2.
    return text.substr(first, text.find_last_not_of(" \t\n\r\f\v") - first + 1);
}

// Asks about the entry itself and doesn't follow links, so even a dangling symlink counts as
// present and its name as taken.
bool present(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

} // namespace

Rename::Hosts Rename::Hosts::built() {
    return {lower(build_info::formerHost), lower(build_info::currentHost)};
}

Rename::Folders Rename::Folders::standard() {
    return {fs::path(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString()),
            fs::path(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation).toStdString())};
}

void Rename::renameProgram(const fs::path& executable) {
    if (executable.filename() != formerProgram) {
        return;
    }
    const fs::path target = executable.parent_path() / currentProgram;
    // An existing program under the current name is left alone, and this one keeps running under
    // its former name.
    if (present(target)) {
        return;
    }
    std::error_code error;
    fs::rename(executable, target, error);
    if (error) {
        return;
    }
    // The shell waits for this process to end, then starts the renamed program; the path travels as an
    // argument, never inside the script.
    const QString script = QStringLiteral("while kill -0 %1 2>/dev/null; do sleep 0.2; done; exec \"$0\"")
                               .arg(QCoreApplication::applicationPid());
    // The path is the argument after the script, which sh exposes as $0; quoted there, spaces or
    // shell characters in it do no harm.
    if (QProcess::startDetached(QStringLiteral("/bin/sh"),
                                {QStringLiteral("-c"), script, qs(target.string())})) {
        Log::app().info("renamed " + executable.string() + " to " + target.string() + "; relaunching");
        // The waiting shell starts the renamed program only once this process is gone.
        std::exit(0);
    }
    // No shell started, so the former name is put back and this process goes on.
    fs::rename(target, executable, error);
}

// Compares the host without regard to case and keeps the port: with former "old.example" and
// current "new.example", " Old.example:7000 " gives "new.example:7000". Empty pieces are dropped,
// so "old.example:" gives the host alone, and ":7000" is taken as a host named 7000 and doesn't
// match.
std::optional<std::string> Rename::renamedServer(std::string_view server, const Hosts& hosts) {
    const std::string_view text = trimmed(server);
    const auto colon = text.find(':');
    std::vector<std::string_view> pieces;
    for (std::string_view piece :
         {text.substr(0, colon),
          colon == std::string_view::npos ? std::string_view{} : text.substr(colon + 1)}) {
        if (!piece.empty()) {
            pieces.push_back(piece);
        }
    }
    if (pieces.empty() || hosts.former.empty() || lower(pieces[0]) != hosts.former) {
        return std::nullopt;
    }
    return pieces.size() == 2 ? hosts.current + ":" + std::string(pieces[1]) : hosts.current;
}

void Rename::moveServer(UserDefaults& defaults, const Hosts& hosts) {
    if (const auto server = defaults.string(serverKey)) {
        if (const auto renamed = renamedServer(*server, hosts)) {
            defaults.set(serverKey, *renamed);
        }
    }
    const auto pins = ServerTrust::pinned(defaults);
    auto updated = pins;
    // Walks the original while adding to the copy. emplace leaves a pin already held for the new
    // key as it is, and the former host's pins remain.
    for (const auto& [key, fingerprint] : pins) {
        if (const auto renamed = renamedServer(key, hosts)) {
            updated.emplace(*renamed, fingerprint);
        }
    }
    ServerTrust::setPinned(defaults, updated);
    Keychain::attempt([&hosts] {
        const std::string suffix = "@" + hosts.former;
        for (const std::string& account : Keychain::accounts()) {
            if (!lower(account).ends_with(suffix)) {
                continue;
            }
            // Accounts are matched as name@host; cutting the suffix from the original text keeps
            // the name's own case.
            const std::string name = account.substr(0, account.size() - suffix.size());
            const std::string renamed = Keychain::account(name, hosts.current);
            // A password already saved for the current host wins over the former one, which is
            // copied and not removed.
            if (Keychain::password(renamed)) {
                continue;
            }
            if (const auto password = Keychain::password(account)) {
                Keychain::save(*password, renamed);
            }
        }
    });
}

void Rename::moveFolders(UserDefaults& defaults, const Folders& folders) {
    std::error_code error;
    // A log folder that is already set is respected, and the default one then isn't moved.
    if (!defaults.string(logFolderKey)) {
        const fs::path old = folders.documents / "Blimmet Logs";
        const fs::path now = folders.documents / "Velmorin Logs";
        if (present(old) && !present(now)) {
            fs::rename(old, now, error);
            if (error) {
                // The logs keep going where the earlier ones are.
                defaults.set(logFolderKey, old.string());
            }
        }
    }
    const fs::path old = folders.dataHome / "Blimmet" / "Sound Packs";
    const fs::path now = folders.dataHome / "Velmorin" / "Sound Packs";
    if (present(old) && !present(now)) {
        // A rename doesn't create missing parents, so the new name's data folder has to exist
        // first.
        fs::create_directories(now.parent_path(), error);
        fs::rename(old, now, error);
    }
}

void Rename::migrate(UserDefaults& defaults, const Folders& folders, const Hosts& hosts,
                     std::string_view defaultServer) {
    if (defaults.flag(doneKey).value_or(false)) {
        return;
    }
    if (!hosts.current.empty() && lower(defaultServer) == hosts.current) {
        moveServer(defaults, hosts);
    }
    moveFolders(defaults, folders);
    // Set last, and also when a move failed: the migration gets one full attempt.
    defaults.set(doneKey, true);
}

} // namespace velmorin
