#pragma once
// Stand-ins for the services around a session that record what the session asked of them: sounds,
// chat logs, the desktop, the outside networks and the appearance and locker stores. One set for every
// session test, so no two tests keep fakes of the same name apart. Their members are compiled once, in
// session_fixtures.cpp.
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
    void play(SoundEvent event) override;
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
    void record(const ChatLine& line, const Conversation& in) override;
    void recordGroupChat(const std::vector<ChatLine>& lines, const std::string& me, const std::string& id,
                         const std::string& name, const std::string& title) override;
    void renameGroupChat(const std::string& me, const std::string& id, const std::string& from,
                         const std::string& to) override;
    std::vector<std::pair<ChatLine, Conversation>> recorded;
    // "room: text"
    std::vector<std::string> roomLines;
    // "me with buddy: text"
    std::vector<std::string> imLines;
    std::vector<GroupChatEntry> groupChats;
    std::vector<std::string> renamedGroupChats;
};

struct RecordingPlatform : ClientPlatform {
    void play(SoundEvent, const std::string&) override;
    void open(const QUrl& url) override;
    void requestAttention() override;
    void activate() override;
    std::vector<std::string> opened;
    int attention = 0;
    int activations = 0;
};

// What the outside networks were told, one entry a call.
struct RecordingNetworks : OutsideNetworksLink {
    void setMissReporter(MissReporter reporter) override;
    void velmorinDidSignOn() override;
    void setAway(const std::optional<std::string>& message) override;
    void setIdle(const std::optional<QDateTime>& since) override;
    void setVelmorinInvisible(bool invisible) override;
    void setVelmorinIcon(const std::optional<std::string>& address) override;
    MissReporter reportMisses;
    int signedOn = 0;
    std::vector<std::optional<std::string>> away;
    std::vector<std::optional<QDateTime>> idle;
    std::vector<bool> invisibility;
    std::vector<std::optional<std::string>> icons;
};

struct RecordingAppearance : AppearanceLink {
    void connected(std::function<void(const Appearance&)> hook) override;
    void received(const Appearance& appearance) override;
    std::function<void(const Appearance&)> send;
    std::optional<Appearance> last;
    int connections = 0;
};

struct RecordingLocker : LockerLink {
    void connected(RequestHook hook, bool withGallery, const std::optional<std::string>& galleryPage,
                   const std::optional<LockerAccount>& whose) override;
    void received(const std::vector<LockerItem>& items, int64_t usedBytes, int64_t quotaBytes) override;
    void setShares(const std::vector<GalleryItem>& items) override;
    RequestHook request;
    int connections = 0;
    bool gallery = false;
    std::optional<std::string> page;
    std::optional<LockerAccount> account;
    std::size_t lockerItems = 0;
    int64_t used = 0;
    int64_t quota = 0;
    std::size_t shares = 0;
};

} // namespace velmorin::testing
