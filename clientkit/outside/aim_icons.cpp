/*
 * Keeps delivered icons as files named after their hash, and makes the member's own icon from a
 * picture. In the cache half, file() turns a hash into a path, and cached() and save() both build
 * on it. The other half runs from make(), which loads the picture, has iconFrom() redraw and
 * encode it on a pool thread, and returns the result through the application's event loop.
 * Failures come back as an empty value, not as an error.
 */
#include "clientkit/outside/aim_icons.hpp"

#include "clientkit/pictures/decoded_picture.hpp"
#include "clientkit/pictures/picture_encoding.hpp"
#include "clientkit/pictures/remote_images.hpp"
#include "clientkit/platform/file_replacement.hpp"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QPainter>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

namespace velmorin::AIMIcons {
namespace {

constexpr int jpegQuality = 85;

} // namespace

QString folder() {
    // Worked out once, safely from any thread.
    static const QString path = [] {
        const QString where =
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation) + "/AIM Buddy Icons";
        // Being part of the one-time set-up, this is not repeated: a folder removed while the
        // program runs is not made again here.
        QDir().mkpath(where);
        return where;
    }();
    return path;
}

std::optional<QString> file(const Bytes& hash) {
    if (hash.empty()) {
        return std::nullopt;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(hash.data()), static_cast<qsizetype>(hash.size()));
    // The bytes 0x0A 0xFF give the name "0aff". Hex digits hold no slash or dot, so the path stays
    // inside the folder whatever bytes arrive.
    return folder() + "/" + QString::fromLatin1(bytes.toHex());
}

std::optional<QString> cached(const Bytes& hash) {
    const auto path = file(hash);
    if (!path || !QFile::exists(*path)) {
        return std::nullopt;
    }
    return path;
}

std::optional<QString> save(const QByteArray& data, const Bytes& hash) {
    const auto path = file(hash);
    if (!path) {
        return std::nullopt;
    }
    const QByteArray digest = QCryptographicHash::hash(data, QCryptographicHash::Md5);
    // The sizes are compared first because std::equal() reads as many bytes from the digest as the
    // hash has; a longer hash would run past the digest's end.
    if (hash.size() != static_cast<std::size_t>(digest.size()) ||
        !std::equal(hash.begin(), hash.end(), reinterpret_cast<const uint8_t*>(digest.constData()))) {
        return std::nullopt;
    }
    // A cache: a write that fails leaves the icon unkept, which costs only a fetch later.
    if (FileReplacement::replace(path->toStdString(),
                                 std::string_view(data.constData(), static_cast<std::size_t>(data.size())),
                                 FileReplacement::Told::callerOnly)) {
        return std::nullopt;
    }
    return path;
}

QImage redraw(const QImage& frame) {
    QImage icon(side, side, QImage::Format_ARGB32_Premultiplied);
    if (icon.isNull() || frame.isNull()) {
        return {};
    }
    // Clear parts of the frame show this white, since the returned format keeps no transparency.
    icon.fill(Qt::white);
    QPainter painter(&icon);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, side, side), frame);
    // Painting has to be finished before the image is converted and handed out.
    painter.end();
    return icon.convertToFormat(QImage::Format_RGB32);
}

std::optional<QByteArray> iconFrom(const DecodedPicture& picture) {
    if (picture.frames().size() >= 2) {
        std::vector<QImage> frames;
        std::vector<double> delays;
        for (std::size_t i = 0; i < picture.frames().size(); ++i) {
            QImage redrawn = redraw(picture.frames()[i]);
            // Frame and delay are added together, so the two lists keep the same length and the
            // same index for one frame.
            if (!redrawn.isNull()) {
                frames.push_back(std::move(redrawn));
                delays.push_back(picture.delays()[i]);
            }
        }
        // A frame that could not be redrawn would leave the animation short: the still is used then.
        if (frames.size() == picture.frames().size()) {
            // A GIF of exactly maximumBytes still passes; one byte more, or a failed encoding,
            // falls through to the still.
            if (auto gif = encodeAnimatedGif(frames, delays); gif && gif->size() <= maximumBytes) {
                return gif;
            }
        }
    }
    const QImage first = redraw(picture.first());
    if (first.isNull()) {
        return std::nullopt;
    }
    return encodeJpeg(first, jpegQuality);
}

void make(const QUrl& from, RemoteImages& images, QObject* receiver, Made done) {
    QPointer<QObject> guard(receiver);
    images.load(from, receiver,
                [guard, done = std::move(done)](const RemoteImages::Picture& picture) mutable {
                    // Without a picture the answer is given right here, with no trip through the
                    // pool.
                    if (!picture) {
                        done(std::nullopt);
                        return;
                    }
                    QThreadPool::globalInstance()->start([guard, picture, done = std::move(done)]() mutable {
                        std::optional<QByteArray> icon = iconFrom(*picture);
                        // Back through the application object, which outlives the receiver; the receiver is
                        // checked there, on its own thread.
                        QMetaObject::invokeMethod(
                            QCoreApplication::instance(),
                            [guard, icon = std::move(icon), done = std::move(done)]() mutable {
                                // If the receiver has gone, the callback is dropped uncalled,
                                // since it may refer to the receiver.
                                if (!guard.isNull()) {
                                    done(std::move(icon));
                                }
                            },
                            Qt::QueuedConnection);
                    });
                });
}

} // namespace velmorin::AIMIcons
