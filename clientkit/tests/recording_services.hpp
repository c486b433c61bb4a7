#pragma once
// Stand-ins for the services around a session that record what the session asked of them: sounds,
// chat logs, the desktop, the outside networks and the appearance and locker stores. One set for every
// session test, so no two tests keep fakes of the same name apart.
#include "clientkit/platform/client_platform.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/eventually.hpp"

#include <QDateTime>
#include <QTest>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace velmorin::testing {

struct RecordingSounds : SoundPlayer {
    void play(SoundEvent event) override { played.push_back(event); }
    std::vector<SoundEvent> played;
};

struct RecordingTranscripts : Transcripts {
    struct GroupChatEntry {
        std::vector<ChatLine> lines;
        std::string me;
        std::string id;
        std::string name;
        std::string title;
    };
    void record(const ChatLine& line, const Conversation& in) override {
        recorded.push_back({line, in});
        if (const auto* room = std::get_if<Room>(&in)) {
            roomLines.push_back(room->room + ": " + line.text);
        }
        if (const auto* im = std::get_if<IM>(&in)) {
            imLines.push_back(im->me + " with " + im->buddy + ": " + line.text);
        }
    }
    void recordGroupChat(const std::vector<ChatLine>& lines, const std::string& me, const std::string& id,
                         const std::string& name, const std::string& title) override {
        groupChats.push_back({lines, me, id, name, title});
    }
    void renameGroupChat(const std::string& me, const std::string& id, const std::string& from,
                         const std::string& to) override {
        renamedGroupChats.push_back(me + "/" + id + "/" + from + "/" + to);
    }
    std::vector<std::pair<ChatLine, Conversation>> recorded;
    // "room: text"
    std::vector<std::string> roomLines;
    // "me with buddy: text"
    std::vector<std::string> imLines;
    std::vector<GroupChatEntry> groupChats;
    std::vector<std::string> renamedGroupChats;
};

struct RecordingPlatform : ClientPlatform {
    void play(SoundEvent, const std::string&) override {}
    void open(const QUrl& url) override { opened.push_back(url.toString(QUrl::FullyEncoded).toStdString()); }
    void requestAttention() override { ++attention; }
    void activate() override { ++activations; }
    std::vector<std::string> opened;
    int attention = 0;
    int activations = 0;
};

// What the outside networks were told, one entry a call.
struct RecordingNetworks : OutsideNetworksLink {
    void setMissReporter(MissReporter reporter) override { reportMisses = std::move(reporter); }
    void velmorinDidSignOn() override { ++signedOn; }
    void setAway(const std::optional<std::string>& message) override { away.push_back(message); }
    void setIdle(const std::optional<QDateTime>& since) override { idle.push_back(since); }
    void setVelmorinInvisible(bool invisible) override { invisibility.push_back(invisible); }
    void setVelmorinIcon(const std::optional<std::string>& address) override { icons.push_back(address); }
    MissReporter reportMisses;
    int signedOn = 0;
    std::vector<std::optional<std::string>> away;
    std::vector<std::optional<QDateTime>> idle;
    std::vector<bool> invisibility;
    std::vector<std::optional<std::string>> icons;
};

struct RecordingAppearance : AppearanceLink {
    void connected(std::function<void(const Appearance&)> hook) override { send = std::move(hook); }
    void received(const Appearance& appearance) override { last = appearance; }
    std::function<void(const Appearance&)> send;
    std::optional<Appearance> last;
};

struct RecordingLocker : LockerLink {
    void connected(RequestHook hook, bool withGallery, const std::optional<std::string>& galleryPage,
                   const std::optional<LockerAccount>& whose) override {
        request = std::move(hook);
        gallery = withGallery;
        page = galleryPage;
        account = whose;
    }
    void received(const std::vector<LockerItem>& items, int64_t usedBytes, int64_t quotaBytes) override {
        lockerItems = items.size();
        used = usedBytes;
        quota = quotaBytes;
    }
    void setShares(const std::vector<GalleryItem>& items) override { shares = items.size(); }
    RequestHook request;
    bool gallery = false;
    std::optional<std::string> page;
    std::optional<LockerAccount> account;
    std::size_t lockerItems = 0;
    int64_t used = 0;
    int64_t quota = 0;
    std::size_t shares = 0;
};

} // namespace velmorin::testing
