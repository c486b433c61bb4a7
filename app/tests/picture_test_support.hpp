#pragma once
// What the picture view tests share: pictures made in memory, and a loopback HTTPS server whose
// certificate every fetch in the program trusts the way it would trust a real authority's.
#include "clientkit/pictures/picture_encoding.hpp"
#include "testing/server/test_certificates.hpp"
#include "testing/web/test_web_server.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QSslConfiguration>
#include <QTest>

#include <stdexcept>
#include <vector>

namespace velmorin::testing {

inline QImage filled(int width, int height, const QColor& color) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

inline QByteArray pngOf(int width, int height, const QColor& color) {
    return *encodePng(filled(width, height, color));
}

// Frames of the given colours, each shown for `delay` seconds.
inline QByteArray gifOf(const std::vector<QColor>& colors, double delay, int side = 16) {
    std::vector<QImage> frames;
    for (const QColor& color : colors) {
        frames.push_back(filled(side, side, color));
    }
    return *encodeAnimatedGif(frames, std::vector<double>(colors.size(), delay));
}

// A file that no image reader recognises, as a member might pick by mistake.
inline QString notAPicture(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write("not a picture") < 0) {
        throw std::runtime_error("cannot write " + path.toStdString());
    }
    return path;
}

inline const TestIdentity& trustedServerIdentity() {
    static const TestIdentity identity = [] {
        TestIdentity made = TestCertificates::selfSigned();
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.addCaCertificate(made.certificate);
        QSslConfiguration::setDefaultConfiguration(configuration);
        return made;
    }();
    return identity;
}

inline std::unique_ptr<TestWebServer> trustedWebServer() {
    const TestIdentity& identity = trustedServerIdentity();
    return std::make_unique<TestWebServer>(TestWebServer::Scheme::https, identity.certificate, identity.key);
}

// Replies that the network code hands to deleteLater as a test ends are deleted before the next
// one, and before the program ends, so the leak checker sees only real leaks. Declared as a fixture's
// first member, it runs after the others are gone.
struct DeferredDeletes {
    DeferredDeletes() = default;
    DeferredDeletes(const DeferredDeletes&) = delete;
    DeferredDeletes& operator=(const DeferredDeletes&) = delete;
    ~DeferredDeletes() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

} // namespace velmorin::testing
