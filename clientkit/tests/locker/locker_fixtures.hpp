/*
 * Makes skin and sound packages as zip bytes and plays a computer that installs them through the
 * stores and then reports them to its LockerSync. The package makers write a zip in a temporary
 * folder and hand back its bytes. A Device gives its locker callbacks into its own temporary
 * folder, so several can live in one process without sharing packages or settings. Its session is
 * optional, and signOn needs it.
 */
#pragma once
// Packages for the locker tests, zipped by the zip tool, and one device of the member: its own settings,
// skins and packs folders, locker and session.
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/locker/locker_sync.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/appearance/appearance_fixtures.hpp"
#include "clientkit/tests/eventually.hpp"
#include "clientkit/tests/session_environment.hpp"
#include "testing/server/loopback_server.hpp"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

namespace velmorin::testing {

inline Bytes toBytes(const QByteArray& bytes) {
    return Bytes(bytes.begin(), bytes.end());
}

// A WAV of noise, so its package doesn't shrink when zipped.
inline QByteArray noisyWav(int samples) {
    QByteArray wav = wavOfSeconds(samples / 8000.0);
    // The first 44 bytes are the header and stay, so the file still reads as a WAV. The rest is
    // random, so two packages of the same id and name still differ in their hashes.
    for (qsizetype at = 44; at < wav.size(); ++at) {
        wav[at] = static_cast<char>(QRandomGenerator::global()->bounded(256));
    }
    return wav;
}

inline Bytes zipped(const std::map<QString, QByteArray>& files) {
    // The folder is deleted on return, so the zip is read into memory first.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("package.zip"));
    zipPack(path, files);
    return toBytes(fileBytes(path));
}

inline Bytes skinPackage(const QString& id, const QString& name) {
    return zipped({{QStringLiteral("skin.json"), skinJSON(id, name)}});
}

inline Bytes packPackage(const QString& id, const QString& name, int samples = 800) {
    return zipped(
        {{QStringLiteral("pack.json"), manifest(id, name, QStringLiteral(R"("imReceived":"in.wav")"))},
         {QStringLiteral("in.wav"), noisyWav(samples)}});
}

// The SHA-256 of a file by the system's own tool.
inline std::string sha256sum(const std::filesystem::path& file) {
    QProcess tool;
    tool.start(QStringLiteral("sha256sum"), {QString::fromStdString(file.string())});
    // A tool that doesn't start, finish in 30 seconds or succeed gives an empty string, which
    // matches no hash.
    if (!tool.waitForFinished(30'000) || tool.exitCode() != 0) {
        return {};
    }
    // The tool prints the hash, a space and then the file's name.
    return QString::fromUtf8(tool.readAllStandardOutput()).section(u' ', 0, 0).toStdString();
}

// One computer of the member.
struct Device {
    QTemporaryDir folder;
    // Declared before the locker and the client, which are built on it, so it is destroyed after
    // them.
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    std::shared_ptr<LockerSync> locker;
    ManualTimers timers;
    std::unique_ptr<ChatClient> client;
    int changes = 0;

    explicit Device(bool withSession = true) {
        // The callbacks hold this, so a Device must stay where it was built.
        locker = std::make_shared<LockerSync>(
            *defaults, [this] { return skins(); }, [this] { return packs(); });
        locker->setOnChange([this] { ++changes; });
        if (withSession) {
            ChatClient::Environment environment = testing::sessionEnvironment(*defaults, timers);
            // The session works with the same locker the tests look at.
            environment.services.locker = locker;
            client = std::make_unique<ChatClient>(std::move(environment));
        }
    }
    std::filesystem::path skins() const { return folder.filePath(QStringLiteral("Skins")).toStdString(); }
    std::filesystem::path packs() const {
        return folder.filePath(QStringLiteral("Sound Packs")).toStdString();
    }

    bool signOn(const LoopbackServer& server, const std::string& name = "Ada",
                const std::string& password = "lovelace") {
        // client is null in a Device built without a session.
        client->signOn({.host = "127.0.0.1", .port = server.port(), .name = name, .password = password});
        return eventually([&] { return client->state() == ChatClient::State::signedOn; });
    }
    // What the member installing a package here does: the store installs it, then tells the locker.
    void installSkin(const Bytes& package) {
        const auto installation = SkinStore::install(package, skins(), packs(), SoundBoard::checkSound);
        locker->installed(Locker::skin, installation.skin.id);
    }
    void installPack(const Bytes& package) {
        const auto pack = SoundBoard::install(package, packs(), SoundBoard::checkSound);
        locker->installed(Locker::sounds, pack.id);
    }
    std::filesystem::path keptSkin(const std::string& id) const { return skins() / id / ".original.velskin"; }
    bool hasSkin(const std::string& id) const {
        return std::ranges::any_of(SkinStore::installed(skins()),
                                   [&](const auto& skin) { return skin.id == id; });
    }
    bool idle() const { return !locker->running(); }
};

} // namespace velmorin::testing
