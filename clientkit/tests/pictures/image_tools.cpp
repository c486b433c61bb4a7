#include "clientkit/tests/pictures/image_tools.hpp"

#include <QFile>
#include <QProcess>

#include <algorithm>
#include <stdexcept>

namespace velmorin::testing {

QString runTool(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(120'000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        throw std::runtime_error((program + " " + arguments.join(' ') + " failed: ").toStdString() +
                                 process.readAllStandardError().toStdString());
    }
    return QString::fromUtf8(process.readAllStandardOutput());
}

const QTemporaryDir& sharedFixtureFolder() {
    static const QTemporaryDir folder;
    return folder;
}

QString writeFixture(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes) {
    const QString path = folder.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    return path;
}

QByteArray readFixture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw std::runtime_error("cannot read " + path.toStdString());
    }
    return file.readAll();
}

QString photograph(int width, int height, bool sideways) {
    const QString path = sharedFixtureFolder().filePath(
        QString("photo-%1x%2%3.jpg").arg(width).arg(height).arg(sideways ? "-sideways" : ""));
    if (QFile::exists(path)) {
        return path;
    }
    const QString size = QString("%1x%2").arg(width).arg(height);
    runTool("convert",
            {"-size", size, "gradient:navy-orange", "(", "-size", size, "xc:", "+noise", "Gaussian",
             "-colorspace", "gray", ")", "-compose", "overlay", "-composite", "-quality", "92", path});
    runTool("exiftool", {"-q", "-overwrite_original", "-n", QString("-Orientation=%1").arg(sideways ? 6 : 1),
                         "-Make=Velcam", "-Model=Velcam One", "-GPSLatitude=48.137", "-GPSLatitudeRef=N",
                         "-GPSLongitude=11.575", "-GPSLongitudeRef=E", path});
    return path;
}

QString animatedGif(const QString& name, int frames, QList<int> centiseconds, int width, int height) {
    const QTemporaryDir& folder = sharedFixtureFolder();
    const QString framesPath = folder.filePath(name + "-frames.gif");
    const QString path = folder.filePath(name + ".gif");
    // ImageMagick draws up to 16 frames, each its own colour so that they stay apart after encoding;
    // longer animations repeat them.
    const int distinct = std::min(frames, 16);
    QStringList convert{"-size", QString("%1x%2").arg(width).arg(height)};
    for (int index = 0; index < distinct; ++index) {
        convert << QString("xc:rgb(%1,%2,%3)")
                       .arg((index * 53) % 256)
                       .arg((index * 97) % 256)
                       .arg((index * 31 + 80) % 256);
    }
    runTool("convert", convert << framesPath);
    // gifsicle sets each frame's delay and the endless loop.
    QStringList gifsicle{"--no-warnings", framesPath};
    for (int index = 0; index < frames; ++index) {
        const int delay = centiseconds.size() == 1 ? centiseconds.front() : centiseconds.value(index);
        gifsicle << QString("--delay=%1").arg(delay) << QString("#%1").arg(index % distinct);
    }
    runTool("gifsicle", gifsicle << "--loopcount=forever"
                                 << "-o" << path);
    return path;
}

} // namespace velmorin::testing
