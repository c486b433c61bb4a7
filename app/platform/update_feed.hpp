#pragma once
// The update feed: a short text the project publishes over https and signs with Ed25519.
//
//     velmorin-update-feed 1
//     version 1.4.0
//     url https://example.org/velmorin-1.4.0.tar.gz
//     sha256 <64 lower-case hex digits of the download>
//     signature <base64 of the 64-byte signature over every byte before this line>
//
// Nothing in it is used unless the signature checks against the key built into the program.
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <string>
#include <variant>

namespace velmorin {

struct UpdateFeed {
    static constexpr int maximumBytes = 65'536;

    QString version;
    QUrl url;          // always https
    QByteArray sha256; // 32 raw bytes

    // The feed, or the reason it is refused. `publicKey` is the build's key in base64 (32 raw bytes).
    static std::variant<UpdateFeed, std::string> read(const QByteArray& document, std::string_view publicKey);
    // Whether `candidate` is a later version than `current`, comparing dot-separated numbers.
    static bool isNewer(const QString& candidate, const QString& current);
};

} // namespace velmorin
