// The program in screenshot mode, as CI runs it: every scene written at twice its size, each file a
// sound PNG by an independent checker, the sign-in code scene's QR code readable back; and a folder
// that can't be made, or a skin that can't be worn, ends the run with a failure instead of a silent success.
#include "app/screenshots/snapshot_scenes.hpp"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

struct Finished {
    int exitCode = -1;
    QStringList out;
    QString err;
};

// The real program, off screen, with a private home and the given scale.
Finished runProgram(const QString& home, const QString& folder, const char* scale,
                    const QStringList& more = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::fromLatin1(scale));
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELMORIN_PROGRAM),
                  QStringList{QStringLiteral("-platform"), QStringLiteral("offscreen"),
                              QStringLiteral("--snapshots"), folder} +
                      more);
    EXPECT_TRUE(program.waitForFinished(240'000));
    Finished finished;
    finished.exitCode = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    finished.out = QString::fromLocal8Bit(program.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    finished.err = QString::fromLocal8Bit(program.readAllStandardError());
    return finished;
}

// A tool's standard output, or nothing when it fails; then `why` says how it ended, and what it said.
std::optional<QString> tool(const QString& name, const QStringList& arguments, QString* why = nullptr) {
    QProcess process;
    process.start(name, arguments);
    const bool finished = process.waitForFinished(30'000);
    if (finished && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0) {
        return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
    }
    if (why != nullptr) {
        *why = !finished ? QStringLiteral("not finished in 30 s (%1)").arg(process.errorString())
               : process.exitStatus() != QProcess::NormalExit
                   ? QStringLiteral("crashed")
                   : QStringLiteral("status %1").arg(process.exitCode());
        *why += QStringLiteral(": ") + QString::fromUtf8(process.readAllStandardError()).trimmed();
    }
    return std::nullopt;
}

TEST(SnapshotRun, EverySceneIsWrittenAtTwiceItsSizeAndChecksOut) {
    QTemporaryDir home;
    const QString folder = home.filePath(QStringLiteral("new/sub"));
    const Finished run = runProgram(home.path(), folder, "2");
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    // Nothing of the member's is written: no settings, and no diagnostic log either.
    EXPECT_EQ(QDir(home.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("new")});

    const auto& scenes = SnapshotScenes::all();
    ASSERT_EQ(run.out.size(), static_cast<qsizetype>(scenes.size())) << run.out.join('\n').toStdString();
    for (std::size_t index = 0; index < scenes.size(); ++index) {
        const SnapshotScene& scene = scenes[index];
        const QString path = folder + '/' + QString::fromStdString(scene.id) + ".png";
        SCOPED_TRACE(scene.id);
        EXPECT_EQ(run.out[static_cast<qsizetype>(index)], QStringLiteral("wrote ") + path);
        EXPECT_TRUE(tool(QStringLiteral("pngcheck"), {QStringLiteral("-q"), path}).has_value());
        // Twice the scene, or more where the window it shows needs more in the scene's state.
        const QStringList drawn =
            tool(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%w %h"), path})
                .value_or(QString())
                .split(u' ');
        ASSERT_EQ(drawn.size(), 2);
        EXPECT_GE(drawn[0].toInt(), scene.size.width() * 2);
        EXPECT_GE(drawn[1].toInt(), scene.size.height() * 2);
    }

    // The sign-in code scene's QR code reads back as the link, whose key an authenticator takes.
    QString why;
    const auto link = tool(QStringLiteral("zbarimg"),
                           {QStringLiteral("--raw"), QStringLiteral("-q"),
                            folder + QStringLiteral("/40-turn-on-sign-in-codes.png")},
                           &why);
    ASSERT_TRUE(link.has_value()) << why.toStdString();
    EXPECT_EQ(link->size(), 88);
    const QRegularExpression form(
        QStringLiteral("^otpauth://totp/Velmorin:sk8rgrrl\\?secret=([A-Z2-7]{32})&issuer=Velmorin$"));
    const auto match = form.match(*link);
    ASSERT_TRUE(match.hasMatch()) << link->toStdString();
    const auto code =
        tool(QStringLiteral("oathtool"), {QStringLiteral("--totp"), QStringLiteral("-b"), match.captured(1)});
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(code->size(), 6);
}

TEST(SnapshotRun, AFolderThatCantBeMadeFailsLoudly) {
    QTemporaryDir home;
    QFile inTheWay(home.filePath(QStringLiteral("shots")));
    ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    inTheWay.close();
    const Finished run = runProgram(home.path(), inTheWay.fileName() + QStringLiteral("/sub"), "1");
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.out.filter(QStringLiteral("wrote ")).isEmpty());
    EXPECT_TRUE(run.err.contains(QStringLiteral("couldn't write 1-sign-on")));
}

TEST(SnapshotRun, ASkinItCantWearEndsTheRunSayingWhyWithoutPictures) {
    QTemporaryDir home;
    const QString broken = home.filePath(QStringLiteral("broken.velskin"));
    QFile file(broken);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a zip");
    file.close();
    for (const QString& skin : {broken, home.filePath(QStringLiteral("missing.velskin"))}) {
        const QString folder = home.filePath(QStringLiteral("shots"));
        const Finished run = runProgram(home.path(), folder, "1", {QStringLiteral("--skin"), skin});
        EXPECT_EQ(run.exitCode, 1) << run.err.toStdString();
        EXPECT_TRUE(run.out.filter(QStringLiteral("wrote ")).isEmpty());
        EXPECT_TRUE(run.err.contains(QStringLiteral("couldn't wear the skin ") + skin + QStringLiteral(": ")))
            << run.err.toStdString();
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/1-sign-on.png")));
    }
}

TEST(SnapshotRun, ARunStoppedByASignalBeforeItsPicturesDoesNotSaySuccess) {
    QTemporaryDir home;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), home.path());
    QProcess program;
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(VELMORIN_PROGRAM),
                  {QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--snapshots"),
                   home.filePath(QStringLiteral("shots"))});
    ASSERT_TRUE(program.waitForStarted());
    // Well before the pictures, which are taken 1.5 s after the scenes are made.
    QThread::msleep(600);
    program.terminate();
    ASSERT_TRUE(program.waitForFinished(10'000));
    EXPECT_FALSE(program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0);
    EXPECT_FALSE(program.readAllStandardOutput().contains("wrote "));
}

} // namespace
} // namespace velmorin
