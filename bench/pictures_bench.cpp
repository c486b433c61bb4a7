// Picture preparation a member waits on: a 12-megapixel photograph to backdrop bytes, and a 100-frame
// animation to a prop; and one display frame of a buddy list's 200 animated icons. And the memory HEIC
// decodes take, two at once as the remote pictures decode them: a 12-megapixel photograph from heif-enc,
// and a 514-byte file whose grid declares a 12,000 × 12,000 canvas.
#include "bench/peak_memory.hpp"
#include "clientkit/pictures/backdrop_image.hpp"
#include "clientkit/pictures/decoded_picture.hpp"
#include "clientkit/pictures/picture_encoding.hpp"
#include "clientkit/pictures/picture_geometry.hpp"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTemporaryDir>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <thread>

namespace {

using namespace velmorin;

// A camera-sized JPEG with smooth light and fine grain, like a photograph compresses.
QByteArray photograph() {
    QImage image(4000, 3000, QImage::Format_RGB32);
    uint32_t grain = 12345;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            grain = grain * 1664525u + 1013904223u;
            const int noise = static_cast<int>(grain >> 28) - 8;
            line[x] = qRgb(std::clamp(x / 16 + noise, 0, 255), std::clamp(y / 12 + noise, 0, 255),
                           std::clamp(128 + static_cast<int>(60 * std::sin(x / 300.0)) + noise, 0, 255));
        }
    }
    return *encodeJpeg(image, 92);
}

// A cartoon-like animation: a shaded square moving over a flat ground, few colours a frame.
QByteArray hundredFrameAnimation() {
    std::vector<QImage> frames;
    for (int index = 0; index < 100; ++index) {
        QImage frame(320, 240, QImage::Format_RGB32);
        frame.fill(qRgb(index * 2, 255 - index * 2, 90));
        for (int y = 40; y < 200; ++y) {
            for (int x = index * 2; x < index * 2 + 100; ++x) {
                frame.setPixel(x, y, qRgb(220, 60 + (x - index * 2) / 2, index));
            }
        }
        frames.push_back(frame);
    }
    return *encodeAnimatedGif(frames, std::vector<double>(100, 0.05));
}

void photographToBackdrop(benchmark::State& state) {
    const QByteArray bytes = photograph();
    for (auto _ : state) {
        benchmark::DoNotOptimize(BackdropImage::prepare(PictureSource::bytes(bytes)));
    }
}
BENCHMARK(photographToBackdrop)->Unit(benchmark::kMillisecond);

void animationToProp(benchmark::State& state) {
    const QByteArray bytes = hundredFrameAnimation();
    for (auto _ : state) {
        benchmark::DoNotOptimize(BackdropImage::prepareProp(PictureSource::bytes(bytes)));
    }
}
BENCHMARK(animationToProp)->Unit(benchmark::kMillisecond);

// Each icon picks its frame from the clock and is drawn fitted and rounded, as a list delegate draws it.
void animatedIconsFrame(benchmark::State& state) {
    const auto picture = *DecodedPicture::decode(PictureSource::bytes(hundredFrameAnimation()));
    QImage list(400, 200 * 36, QImage::Format_ARGB32_Premultiplied);
    const double now = animationSeconds();
    for (auto _ : state) {
        QPainter painter(&list);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        for (int row = 0; row < 200; ++row) {
            const AvatarIconLayout layout = avatarIconLayout(32, QSizeF(26, 30), picture.first().size());
            painter.save();
            painter.translate(4, row * 36 + 2);
            QPainterPath clip;
            clip.addRoundedRect(layout.square, layout.cornerRadius, layout.cornerRadius);
            painter.setClipPath(clip);
            painter.drawImage(layout.picture, picture.frame(now + row * 0.01));
            painter.restore();
        }
    }
}
BENCHMARK(animatedIconsFrame)->Unit(benchmark::kMillisecond);

// A HEIC made by ImageMagick and heif-enc from a gradient of the given size.
QByteArray heicOfSize(const QString& size) {
    QTemporaryDir folder;
    const QString png = folder.filePath("source.png");
    const QString heic = folder.filePath("picture.heic");
    const std::string make = "convert -size " + size.toStdString() + " plasma: '" + png.toStdString() +
                             "' && heif-enc -q 60 '" + png.toStdString() + "' -o '" + heic.toStdString() +
                             "' >/dev/null";
    if (std::system(make.c_str()) != 0) {
        return {};
    }
    QFile file(heic);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The small HEIC with its grid's canvas declared 12,000 × 12,000 (16-bit fields after four bytes).
QByteArray hostileHeic() {
    QByteArray heic = heicOfSize("64x48");
    const qsizetype idat = heic.indexOf("idat");
    qToBigEndian<quint16>(12000, heic.data() + idat + 8);
    qToBigEndian<quint16>(12000, heic.data() + idat + 10);
    return heic;
}

void twoHeicDecodesAtOnce(benchmark::State& state, const QByteArray& bytes) {
    int decoded = 0;
    for (auto _ : state) {
        decoded = 0;
        std::thread other(
            [&] { benchmark::DoNotOptimize(DecodedPicture::decode(PictureSource::bytes(bytes))); });
        decoded += DecodedPicture::decode(PictureSource::bytes(bytes)) ? 1 : 0;
        other.join();
    }
    state.counters["decoded"] = decoded;
    state.counters["fileBytes"] = static_cast<double>(bytes.size());
    state.counters["maxRssMB"] = bench::peakMegabytes();
}

// The hostile file first, so that the process's peak is its own.
void hostileHeicTwice(benchmark::State& state) {
    twoHeicDecodesAtOnce(state, hostileHeic());
}
BENCHMARK(hostileHeicTwice)->Unit(benchmark::kMillisecond);

void photographHeicTwice(benchmark::State& state) {
    twoHeicDecodesAtOnce(state, heicOfSize("4000x3000"));
}
BENCHMARK(photographHeicTwice)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
