#pragma once
// Fixtures made by real image tools (ImageMagick, exiftool, gifsicle, heif-enc) and independent
// readings of what our code wrote (identify, exiftool, gifsicle --info, zbarimg).
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace velmorin::testing {

// Runs a tool and returns its standard output; a failing tool fails the test by throwing.
QString runTool(const QString& program, const QStringList& arguments);

// A folder that lives for the whole test program, for fixtures that are slow to make.
const QTemporaryDir& sharedFixtureFolder();

// Writes bytes to a file in the folder and returns its path.
QString writeFixture(const QTemporaryDir& folder, const QString& name, const QByteArray& bytes);
QByteArray readFixture(const QString& path);

// A photograph-like JPEG of the given size with camera and location tags; `sideways` marks it as
// stored turned (orientation 6, shown turned 90° clockwise).
QString photograph(int width, int height, bool sideways);

// A GIF of `frames` frames of `width` × `height` with the given delays in hundredths of a second (one
// per frame, or one for all), made by gifsicle from ImageMagick frames.
QString animatedGif(const QString& name, int frames, QList<int> centiseconds, int width = 32,
                    int height = 32);

} // namespace velmorin::testing
