#pragma once
// A small chat server for tests on 127.0.0.1, over TCP or TLS: accounts with passwords and optional
// sign-in codes, registration, welcome with protocol version 2, ping, sign-off, refusals by error code,
// an announced restart; buddy lists with presence and status, instant messages routed between
// connected members with offline delivery and history, typing and buzzes, rooms, group chats, and each
// member's appearance shared between their connections.
// Hooks send any message, drop or stall connections and read back everything the clients sent.
//
// Tests script answers themselves wherever the server knows nothing: a message naming a member,
// room or chat that the server has no record of gets the generic answer (`ok` to a tagged request,
// nothing otherwise), as does every chat message when `chat` is off.
#include "protocol/records/chats/group_chat.hpp"
#include "protocol/records/chats/group_chat_message.hpp"
#include "protocol/records/devices/remembered_device.hpp"
#include "protocol/records/members/blocked_member.hpp"
#include "protocol/records/members/buddy_summary.hpp"
#include "protocol/records/members/message_policy.hpp"
#include "protocol/records/members/profile.hpp"
#include "protocol/records/messages/history_im.hpp"
#include "protocol/records/messages/offline_message.hpp"
#include "protocol/records/rooms/member_invite.hpp"
#include "protocol/records/rooms/occupant.hpp"
#include "protocol/records/rooms/room_info.hpp"
#include "protocol/records/rooms/room_people.hpp"
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/error_code.hpp"
#include "protocol/wire/line_buffer.hpp"
#include "protocol/wire/server_message.hpp"
#include "testing/server/loopback_admin.hpp"
#include "testing/server/loopback_apps.hpp"
#include "testing/server/loopback_e2e.hpp"
#include "testing/server/loopback_wardrobe.hpp"
#include "testing/server/port_hold.hpp"
#include "testing/server/test_certificates.hpp"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class QTcpServer;
class QTcpSocket;

namespace velmorin::testing {

struct LoopbackServerOptions {
    // TLS with this identity; plain TCP without one.
    std::optional<TestIdentity> tls;
    // With TLS: also take plain TCP, on plainPort(), for clients that sign on unencrypted.
    bool plainAlongside = false;
    // Offer only TLS 1.2 (a server the client must refuse).
    bool tls12Only = false;
    // How long a TLS handshake may take before the server closes the connection.
    std::chrono::milliseconds handshakeTimeout{5'000};
    // Absent: the welcome names no version (a version 1 server).
    std::optional<int64_t> protocolVersion = 2;
    // Absent: the welcome lists none.
    std::optional<std::vector<std::string>> capabilities =
        std::vector<std::string>{"buddies", "im", "typing", "away", "offline", "activity", "stats"};
    std::string software = "velmorind-test 1.0";
    std::string motd = "Welcome to the loopback server.";
    // Off: the server answers only sign-on, ping and sign-off, so a test scripts everything else.
    bool chat = true;
    // Also listen on ::1, on the same port.
    bool ipv6 = false;
    // Messages to a page of IM history.
    int64_t historyPageSize = HistoryIM::pageSize;

    // The defaults, with these capabilities listed after the usual ones.
    static LoopbackServerOptions withCapabilities(const std::vector<std::string>& more) {
        LoopbackServerOptions options;
        options.capabilities->insert(options.capabilities->end(), more.begin(), more.end());
        return options;
    }
};

class LoopbackServer : public QObject {
    Q_OBJECT

public:
    using Options = LoopbackServerOptions;

    struct Account {
        std::string name;
        std::string password;
        int64_t number = 0;
        // When the account was made (ms since 1970): every profile and member record of it says so.
        int64_t memberSince = 0;
        std::string avatar = "\U0001F642";
        // When set, signing on needs this sign-in code.
        std::optional<std::string> code;
        std::vector<std::string> buddies;
        Status status = Status::online;
        std::optional<std::string> awayMessage;
        // IMs kept while the member was signed off, until they acknowledge them.
        std::vector<OfflineMessage> offline;
        // Read marks by the other member's lower-cased name: their name as written and the time in ms.
        std::map<std::string, std::pair<std::string, int64_t>> reads;
        // The look the member's devices share; absent until one sets it.
        std::optional<Appearance> appearance;
        // A resident member, present with no connection of their own: the server answers each IM to
        // them with this function's text, a moment later (the demo server's members).
        std::function<std::string(const std::string& text)> answers;
        // The account's own side (loopback_account.cpp): privacy, blocks, sign-in codes by RFC 6238
        // with this base32 key (the pending one waits for its first code), recovery and classic
        // passwords, who sees an invisible member, and invite codes.
        std::optional<MessagePolicy> messagesFrom;
        bool requireAuthorization = false;
        std::vector<BlockedMember> blocked;
        std::optional<std::string> codeKey;
        std::optional<std::string> pendingCodeKey;
        std::vector<RememberedDevice> rememberedDevices;
        std::optional<int64_t> classicMade;
        bool invisible = false;
        std::vector<BuddySummary> visibleTo;
        std::vector<MemberInvite> invites;
        // Invites made this month, against the allowance.
        int64_t invitesMade = 0;
        // What the member has saved of their profile; the server fills in the name, number, avatar,
        // status and when the account was made. Until the member saves one, their profile is the
        // empty one, and they are not listed in the White Pages.
        std::optional<Profile> profile;
        // Offered at the account's next sign-on as its first (`firstSignOn`, with these interests to choose
        // from), then forgotten.
        std::optional<std::vector<std::string>> firstSignOn;
        // The member's locker (loopback_locker.cpp): its items in order, and their packages by key.
        std::vector<LockerItem> locker;
        std::map<std::string, crypto::Bytes> lockerFiles;
    };

    // A share of the public gallery with its package.
    struct GalleryShare {
        GalleryItem item;
        crypto::Bytes file;
    };

    struct Room {
        RoomInfo info;
        std::vector<Occupant> occupants;
        // A full room: a join lands in this room instead.
        std::optional<std::string> overflowTo;
        // Its co-owners, who is allowed in while it is locked, and who is out for now.
        RoomPeople people;
    };

    struct GroupChatRecord {
        GroupChat chat;
        std::vector<GroupChatMessage> lines;
        // The members (lower-cased) who muted the chat: each sees the chat with their own flag.
        std::set<std::string> mutedBy;
    };

    // One message a client sent, with the connection it came on (numbered from 1 in accept order).
    struct Received {
        int connection = 0;
        std::optional<int64_t> tag;
        ClientMessage message;
    };

    // Where a member who steps into a room stands, as a fraction of the scene's width and height.
    static constexpr double entryX = 0.5;
    static constexpr double entryY = 0.5;

    explicit LoopbackServer(Options options = {}, QObject* parent = nullptr);
    ~LoopbackServer() override;

    uint16_t port() const;
    // The plain TCP port of a TLS server that takes both; 0 otherwise.
    uint16_t plainPort() const { return plainPort_; }
    // Listens again on the same port after stop() (a restart).
    void stop();
    bool restart();
    // What a server started again afresh has forgotten: every group chat and invitation.
    void forgetGroupChats() { groupChats_.clear(); }

    Account& addAccount(const std::string& name, const std::string& password);
    Account* account(const std::string& name);
    // A room of the directory; members enter it with join.
    Room& addRoom(const std::string& name, const std::string& category = "Chat",
                  const std::string& topic = {});
    Room* room(const std::string& name);
    // The topic categories listed with the directory; without them every category is listed as one.
    void setTopicCategories(std::vector<std::string> categories) { topicCategories_ = std::move(categories); }
    // Closes a room on everyone in it, or puts one member out, with the reason each is told.
    void closeRoom(const std::string& name, const std::string& reason);
    void putOut(const std::string& room, const std::string& member, const std::string& reason);
    GroupChatRecord* groupChat(const std::string& id);

    // Residents (accounts that answer) moving about rooms and starting group chats, as the demo world
    // drives them; everyone in the room or chat hears of it (loopback_residents.cpp). A resident in a
    // room answers a line that names them; a resident in a group chat answers its lines.
    void residentEnters(const std::string& room, const std::string& resident, double x, double y);
    void residentSays(const std::string& room, const std::string& resident, const std::string& text);
    void residentMoves(const std::string& room, const std::string& resident, double x, double y);
    void residentLeaves(const std::string& room, const std::string& resident);
    // A group chat the resident starts, inviting the members; its id.
    std::string residentStartsGroupChat(const std::string& resident, const std::string& name,
                                        const std::vector<std::string>& invited);
    void residentPosts(const std::string& chat, const std::string& resident, const std::string& text);
    // The resident offers the member an emoji prop, when both are in the room; whether it was offered.
    bool residentOffersProp(const std::string& room, const std::string& resident, const std::string& member,
                            const std::string& emoji);

    // The next sign-on or registration is refused with this code and reason.
    void refuseNextSignOn(ErrorCode code, std::string reason);
    // The next request of case T gets this reply instead of the server's own (nothing: no reply at all).
    template <class T> void answerNext(std::optional<ServerMessage> reply) {
        answers_.push_back({[](const ClientMessage& message) { return std::holds_alternative<T>(message); },
                            std::move(reply)});
    }
    // The next request of case T is refused with this message.
    template <class T> void refuseNext(std::string message) {
        answerNext<T>(server::Error{.message = std::move(message)});
    }
    // While stalled the server reads and records but answers nothing (a silently dead peer).
    void setStalled(bool stalled) { stalled_ = stalled; }
    bool stalled() const { return stalled_; }
    // Sends to the connection of a signed-on member, or to the newest connection.
    void send(const std::string& member, const ServerMessage& message,
              std::optional<int64_t> re = std::nullopt);
    void sendToNewest(const ServerMessage& message, std::optional<int64_t> re = std::nullopt);
    void sendRawToNewest(const QByteArray& bytes);
    // Closes every connection at once.
    void dropConnections();
    // Tells every client that the server is going down, then closes their connections.
    void announceRestart();

    // Every share of the gallery, in the order they were made; a test publishes one by its status.
    std::vector<GalleryShare>& galleryShares() { return galleryShares_; }

    // The end-to-end encryption relay's state and hooks (loopback_e2e_relay.cpp).
    LoopbackE2E& e2e() { return e2e_; }
    // The operators, their data and hooks (loopback_admin.cpp).
    LoopbackAdmin& admin() { return admin_; }
    // The members' wardrobes and uploaded prop pictures, and their hooks (loopback_wardrobe.cpp).
    LoopbackWardrobe& wardrobe() { return wardrobe_; }
    // Sends the admin answers held so far, in order, and stops holding.
    void releaseAdminAnswers();
    // The apps, challenges, records and the host account's inbox (loopback_challenges.cpp).
    LoopbackApps& apps() { return apps_; }
    // A member writes to the host account: filed, and every operator gets the message and hears how
    // many wait.
    HostMessage writeToHost(const std::string& member, const std::string& text);

    const std::vector<Received>& received() const { return received_; }
    // Drops the record of what came so far: a benchmark sending for minutes measures the client, not
    // the server's record of every request it answered.
    void forgetReceived() { received_.clear(); }
    // The messages of one case, in order.
    template <class T> std::vector<T> receivedOf() const {
        std::vector<T> found;
        for (const Received& entry : received_) {
            if (const T* message = std::get_if<T>(&entry.message)) {
                found.push_back(*message);
            }
        }
        return found;
    }
    int connectionsAccepted() const { return accepted_; }
    // The statistics as "stats" answers them and the operators' server information carries them.
    PublicStats currentStats();
    int openConnections() const;
    bool isSignedOn(const std::string& member) const;
    // Raw lines that were not frames of the client message set.
    const std::vector<std::string>& badLines() const { return badLines_; }

signals:
    void messageReceived();

private:
    struct Peer {
        int number = 0;
        QPointer<QTcpSocket> socket;
        LineBuffer buffer{262'144};
        std::optional<std::string> member;
    };
    using Tag = std::optional<int64_t>;
    // Each handler returns whether it wrote the answer to a tagged request; otherwise the generic
    // answer goes out.
    template <class T> using Handler = bool (LoopbackServer::*)(Peer&, const Tag&, const T&);

    bool listen(uint16_t port);
    std::unique_ptr<QTcpServer> makeListener(bool tls);
    void accept(QTcpSocket* socket);
    void read(Peer& peer);
    void apply(Peer& peer, const Tag& tag, const ClientMessage& message);
    // Calls the handler when the message is of its case and no row handled it yet.
    template <class T>
    void route(Handler<T> handler, Peer& peer, const Tag& tag, const ClientMessage& message, bool& handled,
               bool& answered);
    void close(Peer& peer);
    void write(Peer& peer, const ServerMessage& message, std::optional<int64_t> re = std::nullopt);
    // Writes to every connection of a signed-on member.
    void tell(const std::string& member, const ServerMessage& message);
    Peer* peerOf(const std::string& member);
    // The signed-on member of a connection.
    Account* me(Peer& peer);
    // Strictly increasing times in ms, so that history pages never split two IMs of one moment.
    int64_t stamp();
    std::string makeID(std::string_view kind);

    // Session (loopback_server.cpp).
    bool signOn(Peer& peer, const Tag& tag, const client::SignOn& signOn);
    bool registerAccount(Peer& peer, const Tag& tag, const client::Register& registration);
    bool ping(Peer& peer, const Tag& tag, const client::Ping&);
    bool signOff(Peer& peer, const Tag& tag, const client::SignOff&);
    void welcome(Peer& peer, Account& account);

    // Buddies and presence (loopback_buddies.cpp).
    bool addBuddy(Peer& peer, const Tag& tag, const client::AddBuddy& message);
    bool removeBuddy(Peer& peer, const Tag& tag, const client::RemoveBuddy& message);
    bool setStatus(Peer& peer, const Tag& tag, const client::SetStatus& message);
    Presence presenceOf(const Account& account) const;
    void sendBuddies(const Account& account);
    void tellWatchers(const Account& account);

    // Instant messages (loopback_ims.cpp).
    struct Delivery {
        std::string id;
        int64_t at = 0;
        bool delivered = false;
    };
    // Files an IM in the history and hands it to the recipient, or keeps it for them.
    Delivery deliverIM(const Account& from, Account& to, const std::string& text,
                       const std::optional<TextStyle>& style);
    // A resident member's answer to an IM from `to`.
    void answerAs(const std::string& resident, const std::string& to, const std::string& text);
    bool im(Peer& peer, const Tag& tag, const client::Im& message);
    bool ackOffline(Peer& peer, const Tag& tag, const client::AckOffline& message);
    bool typing(Peer& peer, const Tag& tag, const client::Typing& message);
    bool buzz(Peer& peer, const Tag& tag, const client::Buzz& message);
    bool markRead(Peer& peer, const Tag& tag, const client::MarkRead& message);
    bool imHistory(Peer& peer, const Tag& tag, const client::GetIMHistory& message);
    void deliverOffline(Peer& peer, const Account& account);

    // Residents answering in rooms and group chats a moment after a member speaks (loopback_residents.cpp).
    void residentsHear(const Room& room, const std::string& from, const std::string& text);
    void residentsHear(const GroupChatRecord& record, const std::string& from, const std::string& text);
    // The first resident in the room greets a member who steps in.
    void residentsWelcome(const Room& room, const std::string& member);

    // Rooms (loopback_rooms.cpp).
    bool listRooms(Peer& peer, const Tag& tag, const client::ListRooms&);
    bool join(Peer& peer, const Tag& tag, const client::Join& message);
    bool leave(Peer& peer, const Tag& tag, const client::Leave& message);
    bool say(Peer& peer, const Tag& tag, const client::Say& message);
    void leaveRooms(const std::string& member);
    void tellRoom(const Room& room, const ServerMessage& message);
    // The room's record with the number of people in it.
    static RoomInfo counted(const Room& room);
    // The member steps into a room: the others hear of it and the member gets its state.
    void enterRoom(Peer& peer, const Tag& tag, Room& entered);

    // Moving about rooms, their doors and props (loopback_room_moves.cpp), and the statistics.
    bool stats(Peer& peer, const Tag& tag, const client::GetStats&);
    bool move(Peer& peer, const Tag& tag, const client::Move& message);
    bool walk(Peer& peer, const Tag& tag, const client::Walk& message);
    bool setProps(Peer& peer, const Tag& tag, const client::SetProps& message);
    bool offerProp(Peer& peer, const Tag& tag, const client::OfferProp& message);
    bool acceptProp(Peer& peer, const Tag& tag, const client::AcceptProp& message);
    Occupant* occupantOf(Room& room, const std::string& member);

    // Making and editing rooms, their doors and people (loopback_room_editing.cpp).
    bool createRoom(Peer& peer, const Tag& tag, const client::CreateRoom& message);
    bool updateRoom(Peer& peer, const Tag& tag, const client::UpdateRoom& message);
    bool renameRoom(Peer& peer, const Tag& tag, const client::RenameRoom& message);
    bool setDoors(Peer& peer, const Tag& tag, const client::SetDoors& message);
    bool roomAccess(Peer& peer, const Tag& tag, const client::RoomAccess& message);
    bool getRoomPeople(Peer& peer, const Tag& tag, const client::GetRoomPeople& message);
    bool deleteRoom(Peer& peer, const Tag& tag, const client::DeleteRoom& message);
    // Whether the member may not edit the room, after telling them why. A room the server has no
    // record of is not refused here: it gets the generic answer.
    bool refusedEdit(Peer& peer, const Tag& tag, const Room& room, bool ownerOnly);
    // Wardrobes and prop pictures (loopback_wardrobe.cpp).
    bool getWardrobe(Peer& peer, const Tag& tag, const client::GetWardrobe& message);
    bool uploadPart(Peer& peer, const Tag& tag, const client::UploadPart& message);
    bool saveProp(Peer& peer, const Tag& tag, const client::SaveProp& message);
    bool removeProp(Peer& peer, const Tag& tag, const client::RemoveProp& message);
    // Answers from the wardrobe's script; true when the script took the message.
    bool wardrobeScripted(Peer& peer, const Tag& tag, const ClientMessage& message);
    server::Wardrobe wardrobeOf(const Account& account) const;
    LoopbackWardrobe wardrobe_;

    // Group chats (loopback_group_chats.cpp).
    bool createGroupChat(Peer& peer, const Tag& tag, const client::CreateGroupChat& message);
    bool inviteToGroupChat(Peer& peer, const Tag& tag, const client::InviteToGroupChat& message);
    bool answerGroupChatInvite(Peer& peer, const Tag& tag, const client::AnswerGroupChatInvite& message);
    bool sendToGroupChat(Peer& peer, const Tag& tag, const client::SendToGroupChat& message);
    bool leaveGroupChat(Peer& peer, const Tag& tag, const client::LeaveGroupChat& message);
    bool groupChatTyping(Peer& peer, const Tag& tag, const client::GroupChatTyping& message);
    bool groupChatHistory(Peer& peer, const Tag& tag, const client::GetGroupChatHistory& message);
    bool groupChats(Peer& peer, const Tag& tag, const client::GetGroupChats&);
    // Naming and muting a chat (loopback_group_chat_settings.cpp).
    bool renameGroupChat(Peer& peer, const Tag& tag, const client::RenameGroupChat& message);
    bool muteGroupChat(Peer& peer, const Tag& tag, const client::MuteGroupChat& message);
    void sendGroupChats(Peer& peer, const Account& account);
    GroupChatMember memberOf(const Account& account) const;
    void post(GroupChatRecord& record, GroupChatMessage line);
    void tellMembers(const GroupChatRecord& record, const ServerMessage& message,
                     const std::string& except = {});

    // The member's own account (loopback_account.cpp).
    // The refusal of a password or, while sign-in codes are on, of a code; nothing when both are right.
    std::optional<std::string> refusedCredentials(const Account& account, const std::string& password,
                                                  const std::optional<std::string>& code) const;
    bool block(Peer& peer, const Tag& tag, const client::Block& message);
    bool unblock(Peer& peer, const Tag& tag, const client::Unblock& message);
    bool report(Peer& peer, const Tag& tag, const client::Report& message);
    bool changePassword(Peer& peer, const Tag& tag, const client::ChangePassword& message);
    bool deleteAccount(Peer& peer, const Tag& tag, const client::DeleteAccount& message);
    bool getTwoFactor(Peer& peer, const Tag& tag, const client::GetTwoFactor&);
    bool startTwoFactor(Peer& peer, const Tag& tag, const client::StartTwoFactor& message);
    bool confirmTwoFactor(Peer& peer, const Tag& tag, const client::ConfirmTwoFactor& message);
    bool turnOffTwoFactor(Peer& peer, const Tag& tag, const client::TurnOffTwoFactor& message);
    bool forgetDevice(Peer& peer, const Tag& tag, const client::ForgetDevice& message);
    bool makeRecoveryCode(Peer& peer, const Tag& tag, const client::MakeRecoveryCode& message);
    bool getClassicPassword(Peer& peer, const Tag& tag, const client::GetClassicPassword&);
    bool makeClassicPassword(Peer& peer, const Tag& tag, const client::MakeClassicPassword& message);
    bool revokeClassicPassword(Peer& peer, const Tag& tag, const client::RevokeClassicPassword&);
    bool setInvisible(Peer& peer, const Tag& tag, const client::SetInvisible& message);
    bool setVisibleTo(Peer& peer, const Tag& tag, const client::SetVisibleTo& message);
    bool getInvites(Peer& peer, const Tag& tag, const client::GetInvites&);
    bool createInvite(Peer& peer, const Tag& tag, const client::CreateInvite&);
    bool cancelInvite(Peer& peer, const Tag& tag, const client::CancelInvite& message);
    server::TwoFactor twoFactorOf(const Account& account) const;
    server::MyInvites invitesOf(const Account& account) const;
    // Profiles, renames, the White Pages and Random Chat (loopback_people.cpp).
    bool getProfile(Peer& peer, const Tag& tag, const client::GetProfile& message);
    bool setProfile(Peer& peer, const Tag& tag, const client::SetProfile& message);
    bool rename(Peer& peer, const Tag& tag, const client::Rename& message);
    bool searchMembers(Peer& peer, const Tag& tag, const client::SearchMembers& message);
    bool randomPartner(Peer& peer, const Tag& tag, const client::RandomPartner& message);
    Profile profileOf(const Account& account) const;
    MemberSummary summaryOf(const Account& account) const;

    // The member's appearance, kept for all their connections (loopback_appearance.cpp).
    bool setAppearance(Peer& peer, const Tag& tag, const client::SetAppearance& message);
    void sendAppearance(Peer& peer, const Account& account);

    // The member's locker and the gallery (loopback_locker.cpp), with the "locker" and "gallery"
    // capabilities.
    struct LockerUpload {
        std::string kind;
        int64_t count = 0;
        int64_t next = 0;
        crypto::Bytes bytes;
    };
    bool offers(std::string_view capability) const;
    bool getLocker(Peer& peer, const Tag& tag, const client::GetLocker&);
    bool putLocker(Peer& peer, const Tag& tag, const client::PutLocker& message);
    bool getLockerPart(Peer& peer, const Tag& tag, const client::GetLockerPart& message);
    bool removeFromLocker(Peer& peer, const Tag& tag, const client::RemoveFromLocker& message);
    bool shareToGallery(Peer& peer, const Tag& tag, const client::ShareToGallery& message);
    bool unshareFromGallery(Peer& peer, const Tag& tag, const client::UnshareFromGallery& message);
    bool getGalleryShares(Peer& peer, const Tag& tag, const client::GetGalleryShares&);
    bool galleryItem(Peer& peer, const Tag& tag, const client::GalleryItemMessage& message);
    bool getFromGallery(Peer& peer, const Tag& tag, const client::GetFromGallery& message);
    server::LockerMessage lockerOf(const Account& account) const;
    server::GalleryShares sharesOf(const Account& account) const;
    // The new list to the connection that changed it, as its answer, and to the member's others.
    void lockerChanged(Peer& peer, const Tag& tag, const Account& account);
    void sendLocker(Peer& peer, const Account& account);
    std::map<std::string, LockerUpload> lockerUploads_;
    std::vector<GalleryShare> galleryShares_;

    // End-to-end encryption relay (loopback_e2e_relay.cpp).
    bool publishKeys(Peer& peer, const Tag& tag, const client::PublishKeys& message);
    bool getKeys(Peer& peer, const Tag& tag, const client::GetKeys& message);
    bool encryptedIM(Peer& peer, const Tag& tag, const client::EncryptedIM& message);
    bool ackEncrypted(Peer& peer, const Tag& tag, const client::AckEncrypted& message);
    bool putHistory(Peer& peer, const Tag& tag, const client::PutHistory& message);
    bool listHistory(Peer& peer, const Tag& tag, const client::ListHistory& message);
    bool getHistory(Peer& peer, const Tag& tag, const client::GetHistory& message);
    bool setHistoryBackup(Peer& peer, const Tag& tag, const client::SetHistoryBackup& message);
    bool getHistoryBackup(Peer& peer, const Tag& tag, const client::GetHistoryBackup& message);
    // Answers from the relay's script; true when the script took the message.
    bool scripted(Peer& peer, const Tag& tag, const ClientMessage& message);
    Peer* peerNumbered(int number);
    LoopbackE2E e2e_;

    // The operators' queries and actions (loopback_admin.cpp).
    bool adminQuery(Peer& peer, const Tag& tag, const client::AdminQueryMessage& message);
    bool adminAction(Peer& peer, const Tag& tag, const client::AdminActionMessage& message);
    // Writes an admin answer, or keeps it while answers are held.
    void answerAdmin(Peer& peer, const Tag& tag, const ServerMessage& reply);
    ServerMessage carryOut(Account& operatorAccount, const AdminAction& action);
    AdminServerInfo serverInfo();
    // Rooms, pictures, gallery shares, problems and the audit log (loopback_admin_content.cpp).
    void answerContent(const AdminQuery& query, AdminData& data);
    std::optional<ServerMessage> carryOutContent(const Account& operatorAccount, const AdminAction& action);
    LoopbackAdmin admin_;
    // Members, their moderation and the reports filed about them (loopback_admin_members.cpp).
    std::optional<AdminData> memberData(const AdminQuery& query);
    // Nothing for an action that is not about members or reports.
    std::optional<ServerMessage> moderate(const Account& operatorAccount, const AdminAction& action);
    AdminMember adminMemberOf(const Account& account);
    void fileReport(const Account& reporter, const client::Report& message);
    // The refusal of a banned or suspended member's sign-on.
    std::optional<server::SignOnFailed> restriction(const Account& account);
    void tellNotices(const Account& account);
    // Tells the member why and closes every connection of theirs.
    void putOff(const std::string& member, ErrorCode code, const std::string& why);
    // Moves an account to a new name, keeping its record, its buddies' lists and its connections.
    void moveAccount(const std::string& from, const std::string& to);

    // App services and the host account's inbox (loopback_challenges.cpp).
    bool challenge(Peer& peer, const Tag& tag, const client::Challenge& message);
    bool answerChallenge(Peer& peer, const Tag& tag, const client::AnswerChallenge& message);
    bool cancelChallenge(Peer& peer, const Tag& tag, const client::CancelChallenge& message);
    bool appRecords(Peer& peer, const Tag& tag, const client::GetAppRecords& message);
    // A ticket for an app the welcome lists; an app it doesn't, refused.
    bool getTicket(Peer& peer, const Tag& tag, const client::GetTicket& message);
    // Ahead of the admin side's own rows: the inbox queries and "hostReply", the rest passed on.
    bool hostInbox(Peer& peer, const Tag& tag, const client::AdminQueryMessage& message);
    bool hostReply(Peer& peer, const Tag& tag, const client::AdminActionMessage& message);
    LoopbackApps apps_;

    Options options_;
    std::unique_ptr<QTcpServer> server_;
    std::unique_ptr<QTcpServer> plainServer_;
    std::unique_ptr<QTcpServer> ipv6Server_;
    uint16_t port_ = 0;
    uint16_t plainPort_ = 0;
    // Between stop() and restart(): the ports, kept for this server.
    PortHold held_;
    std::map<std::string, Account> accounts_; // keyed by the lower-cased name
    std::map<std::string, Room> rooms_;       // keyed by the lower-cased name
    std::optional<std::vector<std::string>> topicCategories_;
    std::map<std::string, GroupChatRecord> groupChats_;
    std::vector<HistoryIM> history_;
    std::vector<std::unique_ptr<Peer>> peers_;
    std::vector<Received> received_;
    std::vector<std::string> badLines_;
    std::optional<std::pair<ErrorCode, std::string>> refusal_;
    std::deque<ScriptedAnswer> answers_;
    bool stalled_ = false;
    int accepted_ = 0;
    int64_t nextNumber_ = 1001;
    int64_t nextID_ = 1;
    int64_t lastStamp_ = 0;
    const int64_t startedAt_ = QDateTime::currentMSecsSinceEpoch();
    int64_t peakOnline_ = 0;
    std::optional<double> peakAt_;
};

} // namespace velmorin::testing
