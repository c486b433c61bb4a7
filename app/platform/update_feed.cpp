/*
 * Turns the bytes of a signed feed into a version, an address and a digest, or into a sentence
 * saying why they are refused. The signature is checked over the raw bytes before any field is
 * split out, and each field is then checked before the feed is returned. The version rules used
 * there also serve the comparison of two versions.
 */
#include "app/platform/update_feed.hpp"
#include "app/widgets/text/std_text.hpp"

#include "crypto/encoding/base64.hpp"
#include "crypto/sign/ed25519.hpp"

#include <QList>
#include <QMap>

namespace velmorin {
namespace {

constexpr char header[] = "velmorin-update-feed 1";
constexpr char signatureWord[] = "signature ";

// Splits "1.4.0" into 1, 4 and 0. An empty piece, as in "1..2", a piece that is not a number or a
// negative one clears `ok`, and the list must then not be used.
QList<int> parts(const QString& version, bool* ok) {
    QList<int> numbers;
    *ok = !version.isEmpty();
    for (const QString& piece : version.split(u'.')) {
        bool pieceOk = false;
        numbers.push_back(piece.toInt(&pieceOk));
        *ok = *ok && pieceOk && numbers.back() >= 0;
    }
    return numbers;
}

} // namespace

std::variant<UpdateFeed, std::string> UpdateFeed::read(const QByteArray& document,
                                                       std::string_view publicKey) {
    if (document.size() > maximumBytes) {
        return "the feed is too large";
    }
    const auto key = crypto::base64Decode(publicKey);
    if (!key || key->size() != crypto::ed25519PublicKeySize) {
        return "the build's update key is not an Ed25519 key";
    }
    // One final newline is optional. Without removing it, the last line would be empty instead of
    // the signature.
    const QByteArray trimmed = document.endsWith('\n') ? document.chopped(1) : document;
    // lastIndexOf gives -1 when there is no newline, so 0 here means there is nothing before the
    // signature line.
    const qsizetype lastLine = trimmed.lastIndexOf('\n') + 1;
    if (lastLine == 0 || !trimmed.mid(lastLine).startsWith(signatureWord)) {
        return "the feed is not signed";
    }
    // Keeps the newline that ends the last signed line, because the signature covers that byte
    // too.
    const QByteArray signed_ = trimmed.first(lastLine);
    const auto signature =
        crypto::base64Decode(trimmed.mid(lastLine + qsizetype(sizeof(signatureWord)) - 1).toStdString());
    const auto* bytes = reinterpret_cast<const uint8_t*>(signed_.constData());
    if (!signature ||
        !crypto::ed25519Verify(*key, crypto::ByteView(bytes, static_cast<std::size_t>(signed_.size())),
                               *signature)) {
        return "the feed's signature does not match";
    }
    const QList<QByteArray> lines = signed_.chopped(1).split('\n');
    if (lines.isEmpty() || lines.front() != header) {
        return "the feed is not an update feed";
    }
    // A repeated word keeps its last value, and words not read below are ignored.
    QMap<QByteArray, QByteArray> fields;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype space = lines[i].indexOf(' ');
        if (space > 0) {
            fields.insert(lines[i].first(space), lines[i].mid(space + 1));
        }
    }
    UpdateFeed feed;
    feed.version = qs(fields.value("version").toStdString());
    feed.url = QUrl(qs(fields.value("url").toStdString()), QUrl::StrictMode);
    feed.sha256 = QByteArray::fromHex(fields.value("sha256"));
    bool versionOk = false;
    parts(feed.version, &versionOk);
    if (!versionOk) {
        return "the feed names no version";
    }
    if (!feed.url.isValid() || feed.url.scheme() != QStringLiteral("https") || feed.url.host().isEmpty()) {
        return "the feed's address is not https";
    }
    // fromHex skips characters that are not hex digits, so 64 digits with separators between them
    // would still give 32 bytes; the length of the text is therefore checked as well.
    if (feed.sha256.size() != 32 || fields.value("sha256").size() != 64) {
        return "the feed names no SHA-256";
    }
    return feed;
}

bool UpdateFeed::isNewer(const QString& candidate, const QString& current) {
    bool candidateOk = false;
    bool currentOk = false;
    QList<int> a = parts(candidate, &candidateOk);
    QList<int> b = parts(current, &currentOk);
    if (!candidateOk || !currentOk) {
        return false;
    }
    // The shorter list is filled with zeros, so 1.4 and 1.4.0 count as equal and neither is newer.
    while (a.size() < b.size()) {
        a.push_back(0);
    }
    while (b.size() < a.size()) {
        b.push_back(0);
    }
    // Lists compare number by number from the left, so 1.10 is later than 1.9, which a comparison
    // of text would get wrong.
    return a > b;
}

} // namespace velmorin
