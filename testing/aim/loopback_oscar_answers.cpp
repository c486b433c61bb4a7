// The loopback OSCAR service's answering buddies: online with no connection of their own, they read the
// text of a member's message block (ASCII, Latin-1 or UCS-2) and answer with an ASCII or UCS-2 block of
// their own.
#include "testing/aim/aim_frames.hpp"
#include "testing/aim/loopback_oscar_server.hpp"

#include <QDateTime>
#include <QRandomGenerator>
#include <QString>
#include <QTimer>

#include <algorithm>

namespace velmorin::aimtest {
namespace {

constexpr int oscarAnswerDelayMs = 900;
constexpr uint8_t fragmentCapabilities = 0x05, fragmentText = 0x01;
constexpr uint16_t charsetASCII = 0x0000, charsetUCS2 = 0x0002, charsetLatin1 = 0x0003;

// The text of a message block's first text fragment; empty when there is none or it is cut short.
std::string blockText(const QByteArray& block) {
    try {
        Reader reader{block};
        // Each fragment is an id, a byte that is skipped, a 16-bit length and its data. In 05 01
        // 00 01 01, 01 01 00 06 00 00 00 00 68 69 the first has id 5 and is passed over; the
        // second holds six bytes: a charset of 0, two skipped bytes and the text "hi".
        while (reader.remaining() >= 4) {
            const uint8_t id = reader.u8();
            reader.u8();
            const QByteArray data = reader.take(reader.u16());
            if (id != fragmentText || data.size() < 4) {
                continue;
            }
            Reader text{data};
            const uint16_t charset = text.u16();
            text.u16();
            const QByteArray bytes = text.take(text.remaining());
            if (charset == charsetLatin1) {
                return QString::fromLatin1(bytes).toStdString();
            }
            // A charset that is neither Latin-1 nor UCS-2 is returned byte for byte, as ASCII is.
            if (charset != charsetUCS2) {
                return bytes.toStdString();
            }
            QString decoded;
            // Big-endian pairs, so 00 E9 becomes U+00E9; an odd last byte is left out.
            for (qsizetype at = 0; at + 1 < bytes.size(); at += 2) {
                decoded += QChar(static_cast<char16_t>((static_cast<uint8_t>(bytes[at]) << 8) |
                                                       static_cast<uint8_t>(bytes[at + 1])));
            }
            return decoded.toStdString();
        }
    } catch (const ShortFrame&) {
    }
    return {};
}

} // namespace

// A message block with the text: ASCII when it is, UCS-2 otherwise.
QByteArray textBlock(const std::string& text) {
    const QString unicode = QString::fromStdString(text);
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char one) { return static_cast<uint8_t>(one) < 0x80; });
    Writer body;
    body.u16(ascii ? charsetASCII : charsetUCS2).u16(0);
    if (ascii) {
        body.raw(std::string_view(text));
    } else {
        // One 16-bit unit at a time, so a character beyond U+FFFF goes out as a surrogate pair,
        // which blockText() joins again.
        for (const QChar one : unicode) {
            body.u16(one.unicode());
        }
    }
    Writer block;
    block.u8(fragmentCapabilities).u8(1).u16(1).u8(1);
    block.u8(fragmentText).u8(1).u16(static_cast<uint16_t>(body.bytes.size())).raw(body.bytes);
    return block.bytes;
}

void LoopbackOSCARServer::addAnsweringBuddy(const std::string& name,
                                            std::function<std::string(const std::string& text)> answers) {
    // Setting answers is what makes routeIM() call answerLater(); online is set here because no
    // sign-on will do it. An account with the same key is replaced.
    accounts_[key(name)] = Account{.name = name,
                                   .online = true,
                                   .onlineSince = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch()),
                                   .answers = std::move(answers)};
}

void LoopbackOSCARServer::answerLater(const Account& buddy, const std::string& member,
                                      const QByteArray& message) {
    const std::string answer = buddy.answers(blockText(message));
    // The answer is worked out now but sent later, when the member may have left or an account may
    // have been replaced, so the timer keeps keys and looks both up again. An empty answer sends
    // nothing.
    QTimer::singleShot(oscarAnswerDelayMs, this, [this, from = key(buddy.name), to = key(member), answer] {
        Peer* peer = peerOf(to);
        const auto sender = accounts_.find(from);
        if (peer == nullptr || sender == accounts_.end() || answer.empty()) {
            return;
        }
        deliver(*peer, sender->second, answer);
    });
}

void LoopbackOSCARServer::sendIMFrom(const std::string& from, const std::string& to,
                                     const std::string& text) {
    if (Peer* peer = peerOf(key(to))) {
        // The sender needs no account: userInfo() gets one that has just the name.
        deliver(*peer, Account{.name = from}, text);
    }
}

void LoopbackOSCARServer::deliver(Peer& peer, const Account& sender, const std::string& text) {
    const uint64_t cookie = QRandomGenerator::global()->generate64();
    Writer out;
    // The random cookie fills the eight bytes where routeIM() puts the sender's own; then come the
    // channel, 1, the sender's details and the message block.
    out.u32(static_cast<uint32_t>(cookie >> 32))
        .u32(static_cast<uint32_t>(cookie))
        .u16(1)
        .raw(userInfo(sender))
        .tlv(0x02, textBlock(text));
    sendSnac(peer, 0x04, 0x07, 0, out.bytes);
}

} // namespace velmorin::aimtest
