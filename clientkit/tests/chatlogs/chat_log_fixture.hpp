#pragma once
// What the chat-log tests share: a scratch log folder named in in-memory settings, an in-memory
// keyring, lines at local times, and the files read back.
#include "clientkit/chatlogs/file_transcripts.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/tests/qt_application.hpp"

#include <QDateTime>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace velmorin::testing {

// The conversation most tests log.
inline const Transcripts::IM withBob{.me = "Ada", .buddy = "Bob"};

// A moment in the computer's time zone.
inline Date localTime(int year, int month, int day, int hour = 12, int minute = 0, int second = 0) {
    return dateFromMilliseconds(
        QDateTime(QDate(year, month, day), QTime(hour, minute, second)).toMSecsSinceEpoch());
}

inline ChatLine chatLine(std::string from, std::string text, Date time,
                         ChatLine::Kind kind = ChatLine::Kind::message) {
    return ChatLine::make({.from = std::move(from), .text = std::move(text), .kind = kind, .time = time});
}

inline std::string fileText(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> fileLines(const std::string& path) {
    std::vector<std::string> lines;
    const std::string text = fileText(path);
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

class ChatLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        Keychain::setBackend(makeMemoryKeychain());
        defaults->set(Transcripts::Keys::folder, folder());
        defaults->set(Transcripts::Keys::ims, true);
        defaults->set(Transcripts::Keys::rooms, true);
        defaults->set(Transcripts::Keys::groupChats, true);
    }

    std::string folder() const { return scratch.path().toStdString() + "/logs"; }
    std::string path(const std::string& relative) const { return folder() + "/" + relative; }
    // The plain day file of Ada's IM with the buddy on the day of `on`.
    std::string imFile(const std::string& buddy, Date on, bool sealed = false) const {
        std::string plain = Transcripts::fileURL(Transcripts::IM{.me = "Ada", .buddy = buddy}, on, folder());
        return sealed ? plain.substr(0, plain.size() - 3) + "vlog" : plain;
    }

    QTemporaryDir scratch;
    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
    std::unique_ptr<FileTranscripts> logs = std::make_unique<FileTranscripts>(*defaults);
};

} // namespace velmorin::testing
