#pragma once
// Sound files for the sound tests: WAVs of a given length, MPEG audio frames, packs zipped with the
// real zip tool, and a scratch packs folder with its own settings.
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/sounds/sound_board.hpp"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace velmorin::testing {

// 8 kHz, 8-bit mono silence of the given length.
inline QByteArray wavOfSeconds(double seconds) {
    const auto samples = static_cast<uint32_t>(seconds * 8000);
    QByteArray out("RIFF");
    auto put = [&out](uint32_t value, int width) {
        for (int i = 0; i < width; ++i) {
            out.append(static_cast<char>((value >> (8 * i)) & 0xff));
        }
    };
    put(36 + samples, 4);
    out.append("WAVEfmt ");
    put(16, 4), put(1, 2), put(1, 2), put(8000, 4), put(8000, 4), put(1, 2), put(8, 2);
    out.append("data");
    put(samples, 4);
    out.append(QByteArray(static_cast<qsizetype>(samples), '\x80'));
    return out;
}

// A WAV header with no format and no samples: a WAV by its first bytes, yet nothing a player can play.
inline QByteArray unplayableWav() {
    return QByteArray("RIFF\x04\0\0\0WAVE", 12);
}

// MPEG-1 layer III frames at 128 kbit/s, 44.1 kHz: 417 bytes and 1152 samples each.
inline QByteArray mp3Frames(int frames) {
    QByteArray frame(417, '\0');
    frame[0] = '\xff', frame[1] = '\xfb', frame[2] = '\x90', frame[3] = '\x64';
    return frame.repeated(frames);
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Zips the files (name to bytes) with the zip tool into `package`.
inline void zipPack(const QString& package, const std::map<QString, QByteArray>& files) {
    QTemporaryDir staging;
    QStringList names;
    for (const auto& [name, bytes] : files) {
        writeFile(staging.filePath(name), bytes);
        names << name;
    }
    QProcess zip;
    zip.setWorkingDirectory(staging.path());
    zip.start(QStringLiteral("zip"),
              QStringList{QStringLiteral("-q"), QStringLiteral("-X"), package} + names);
    ASSERT_TRUE(zip.waitForFinished(30'000));
    ASSERT_EQ(zip.exitCode(), 0) << zip.readAllStandardError().toStdString();
}

inline QByteArray manifest(const QString& id, const QString& name, const QString& sounds,
                           const QString& extra = {}) {
    return QStringLiteral(R"({"id":"%1","name":"%2","sounds":{%3}%4})").arg(id, name, sounds, extra).toUtf8();
}

// A packs folder and settings of the test's own; the choice kept in the test.
class SoundBoardFixture : public ::testing::Test {
protected:
    void SetUp() override {
        SoundBoard::useDefaults(defaults.get());
        SoundBoard::usePacksFolder(packs());
        SoundBoard::useChoice({[this] { return choice; }, [this](const std::string& id) { choice = id; }});
        SoundBoard::hasMacPack = false;
        SoundBoard::defaultPack = "chiptune";
        SoundBoard::enabled = true;
    }
    void TearDown() override {
        SoundBoard::useDefaults(nullptr);
        SoundBoard::usePacksFolder(std::nullopt);
        SoundBoard::useChoice({});
        SoundBoard::useLocker({});
    }

    std::filesystem::path packs() const {
        return folder.filePath(QStringLiteral("Sound Packs")).toStdString();
    }
    QString packPath(const QString& sub) const {
        return QString::fromStdString((packs() / sub.toStdString()).string());
    }

    QTemporaryDir folder;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    std::optional<std::string> choice;
};

} // namespace velmorin::testing
