#pragma once
// The rooms: the directory and its topic categories, the rooms the member stands in with their
// people, lines and balloons, where a room the member was in went (a walk, a rename) or why it
// closed, the people lists of rooms, and the member's props, prop offers and wardrobe. Applies the
// server's room messages and sends the member's room and prop requests.
//
// Changes are announced by what they touch: lines appended to one room's log (its key and the rows),
// one person of a room (who arrived or left, whose place, props, avatar or balloon changed), the
// people of one room as a whole (the server's list, the member's own props in every room), one
// room's description, a room joined or gone. `roomsChanged` is kept for whole replacements (a reset by
// lifetime, setRooms(), changeRooms()) and for a room's description, which the readers of the whole
// list (the backdrop settings) follow through it.
#include "clientkit/session/models/lifetime.hpp"
#include "clientkit/session/records/refusal_done.hpp"
#include "clientkit/session/records/stranger_keeping.hpp"
#include "clientkit/session/records/unasked_keys.hpp"
#include "clientkit/session/session_services.hpp"
#include "clientkit/session/session_state.hpp"
#include "protocol/keeping/kept.hpp"
#include "protocol/records/messages/reported_line.hpp"
#include "protocol/records/rooms/door.hpp"
#include "protocol/records/rooms/prop.hpp"
#include "protocol/records/rooms/room_info.hpp"

#include "protocol/records/text/text_style.hpp"

#include <QObject>
#include <QUuid>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace velmorin {

class ChatClient;
class ClientMessage;
class ServerMessage;
class SoundPlayer;
class Transcripts;
namespace server {
struct AvatarChanged;
struct Entered;
struct Left;
struct Moved;
struct PropOffered;
struct PropsChanged;
struct RoomChanged;
struct RoomClosed;
struct RoomPeopleMessage;
struct RoomRenamed;
struct RoomState;
struct Rooms;
struct Said;
struct Wardrobe;
} // namespace server

// Each offer is answered in its room's window, one at a time, the first first: past the bound the
// oldest after it is let go.
using PropOfferList = Keeping::WaitingList<PropOffer, 20>;

struct RoomsState {
    Keeping::ReplacedWhole<std::vector<RoomInfo>> directory{};
    Keeping::ReplacedWhole<std::vector<std::string>> topicCategories{};
    // The rooms the member is in, by key: those they asked to enter, and the newest of those the server
    // put them in unasked (`unaskedRooms`).
    Keeping::MemberKeyed<JoinedRooms> rooms{};
    UnaskedKeys unaskedRooms{};
    // Where the member went from a room key (a walk, a rename): windows follow.
    WalkedRooms walkedTo{};
    // Why a room the member was in closed, by key.
    ClosedRooms roomClosed{};
    RoomPeopleLists roomPeople{};
    Keeping::ReplacedWhole<std::vector<Prop>> myProps{};
    PropOfferList propOffers{};
    Keeping::ReplacedWhole<std::vector<WardrobeItem>> wardrobe{};

    bool operator==(const RoomsState&) const = default;
};

class Rooms : public QObject, public StateHolder<Rooms, RoomsState> {
    Q_OBJECT
    Q_PROPERTY(std::vector<RoomInfo> directory READ directory NOTIFY directoryChanged)
    Q_PROPERTY(std::vector<std::string> topicCategories READ topicCategories NOTIFY topicCategoriesChanged)
    Q_PROPERTY(JoinedRooms rooms READ rooms NOTIFY roomsChanged)
    Q_PROPERTY(WalkedRooms walkedTo READ walkedTo NOTIFY walkedToChanged)
    Q_PROPERTY(ClosedRooms roomClosed READ roomClosed NOTIFY roomClosedChanged)
    Q_PROPERTY(RoomPeopleLists roomPeople READ roomPeople NOTIFY roomPeopleChanged)
    Q_PROPERTY(std::vector<Prop> myProps READ myProps NOTIFY myPropsChanged)
    Q_PROPERTY(std::vector<PropOffer> propOffers READ propOffers NOTIFY propOffersChanged)
    Q_PROPERTY(std::vector<WardrobeItem> wardrobe READ wardrobe NOTIFY wardrobeChanged)

public:
    Rooms(ChatClient& session, std::shared_ptr<SoundPlayer> sounds, std::shared_ptr<Transcripts> transcripts,
          QObject* parent = nullptr);

    // How many prop offers may wait for an answer at once; one more lets the oldest go.
    static constexpr std::size_t maxWaitingOffers = PropOfferList::most;
    // Of the rooms the server puts the member in unasked, the newest this many are kept (until a
    // reconnect, which rejoins only the rooms the member entered); one more lets the oldest go. The chat log
    // follows the kept ones, making as many new folders a day at most, so that Save chat rooms makes no
    // folder for each room of a flood.
    static constexpr std::size_t keptUnaskedRooms = Keeping::kept;

    static const std::vector<Lived<Rooms>>& lifetimes();
    // Why the member is no longer in the rooms they were in when the session signed off.
    static constexpr std::string_view signedOffReason = "You were signed off.";

    const std::vector<RoomInfo>& directory() const { return state_.directory; }
    const std::vector<std::string>& topicCategories() const { return state_.topicCategories; }
    const JoinedRooms& rooms() const { return state_.rooms; }
    // How many rooms the server put the member in unasked were let go by the bound.
    uint64_t unaskedRoomsLetGo() const { return state_.unaskedRooms.letGo(); }
    // How many rooms kept unasked the chat log left out, the day's new folders used up.
    uint64_t unaskedRoomsNotLogged() const { return unaskedLogs_.notLogged(); }
    const WalkedRooms& walkedTo() const { return state_.walkedTo; }
    const ClosedRooms& roomClosed() const { return state_.roomClosed; }
    const RoomPeopleLists& roomPeople() const { return state_.roomPeople; }
    const std::vector<Prop>& myProps() const { return state_.myProps; }
    const std::vector<PropOffer>& propOffers() const { return state_.propOffers; }
    // How many prop offers the bound let go before they were answered.
    uint64_t propOffersLetGo() const { return state_.propOffers.letGo(); }
    const std::vector<WardrobeItem>& wardrobe() const { return state_.wardrobe; }

    // The key a room is under now, following the member's walks and the rooms' renames.
    std::string currentRoomKey(std::string_view key) const;
    // The newest `limit` members' lines of a joined room that may back a report, oldest first.
    std::vector<ReportedLine> roomEvidence(const std::string& room, int64_t limit) const;

    void apply(const server::Rooms& message);
    void apply(const server::RoomState& message);
    void apply(const server::Entered& message);
    void apply(const server::Left& message);
    void apply(const server::Said& message);
    void apply(const server::Moved& message);
    void apply(const server::RoomChanged& message);
    void apply(const server::RoomPeopleMessage& message);
    void apply(const server::RoomRenamed& message);
    void apply(const server::RoomClosed& message);
    void apply(const server::PropsChanged& message);
    void apply(const server::AvatarChanged& message);
    void apply(const server::PropOffered& message);
    void apply(const server::Wardrobe& message);

    // Completions: the server's refusal, or nothing once done.
    using RefusalDone = ::velmorin::RefusalDone;
    using JoinDone = RefusalDone;

    void join(const std::string& room, JoinDone done = {});
    // Names the member types are sent without the blanks around them.
    void createRoom(const std::string& name, const std::string& topic, const std::string& scene,
                    const std::optional<std::string>& category, RefusalDone done);
    void updateRoom(const std::string& room, const std::optional<std::string>& topic,
                    const std::optional<std::string>& scene, std::optional<bool> locked,
                    const std::optional<std::string>& category, RefusalDone done = {});
    void renameRoom(const std::string& room, const std::string& to, RefusalDone done);
    // The room's whole door list.
    void setDoors(const std::vector<Door>& doors, const std::string& room, RefusalDone done = {});
    // An uploaded picture's id; none goes back to the built-in scene.
    void setBackdrop(const std::optional<std::string>& media, const std::string& room, RefusalDone done = {});
    void roomAccess(const std::string& room, const std::string& name, const std::string& change,
                    RefusalDone done = {});
    void loadRoomPeople(const std::string& room);
    void deleteRoom(const std::string& room, RefusalDone done);
    // A refused walk shows as a line in the room the member is still in.
    void walk(const std::string& room, const Door& door);
    // Forgets the room at once, and the offers made in it.
    void leave(const std::string& room);
    // Asks the server to stand the member at that spot (fractions of the scene); the figure moves when
    // the server says so.
    void move(const std::string& room, double x, double y);
    // The member's line to the room; it shows when the server hands it back.
    void say(const std::string& room, const std::string& text, const std::optional<TextStyle>& style);
    // The directory and its categories, and the public statistics, asked afresh.
    void listRooms();
    void getStats();
    // The member went from one room key to another: windows showing the first follow to the second.
    void noteWalk(const std::string& from, const std::string& to);
    // A system line in a joined room (and its chat log).
    // A move or a walk asked while the connection is down goes nowhere: the room says why instead.
    bool saidNotConnected(const std::string& room);
    void noteInRoom(const std::string& room, Sentence text);
    // A line in a joined room's log, by its key, that stays out of its chat log; open windows show it at
    // once.
    void showInRoom(const std::string& key, ChatLine line);
    // Joins again every room the member entered, after a reconnect; the rooms the server put them in
    // unasked are left.
    void rejoin();

    // Worn at once in every room, before the server hears of it.
    void setProps(const std::vector<Prop>& props);
    void offerProp(const std::string& emoji, const std::optional<std::string>& media, const std::string& to,
                   const std::string& room);
    void acceptProp(const QUuid& offer);
    void declineProp(const QUuid& offer);
    void saveProp(const std::string& media, const std::string& emoji, const std::string& name,
                  RefusalDone done);
    void removeProp(const std::string& media);
    // Asks for the member's wardrobe afresh; it arrives later and replaces `wardrobe`.
    void getWardrobe();

    // The session's flows that cross families (renames, the member's own figure) change the joined
    // rooms in place; one notification when `change` says it changed something.
    void changeRooms(const std::function<bool(JoinedRooms&)>& change) {
        if (change(state_.rooms)) {
            emit roomsChanged();
        }
    }
    // The people of this room changed in place (a rename): the room's windows read them again, for
    // `roomsChanged` names no room and a window passes it by.
    void occupantsChangedIn(const std::string& key) { emit occupantsChanged(key); }

    // Filled without a server: by the screenshot mode and tests.
    void setRooms(JoinedRooms value) {
        state_.rooms = std::move(value);
        emit roomsChanged();
    }
    // One room's people and balloons, as the server would leave them (the screenshot mode, tests).
    void setOccupants(const std::string& key, std::map<std::string, Occupant> occupants,
                      std::map<std::string, RoomBalloon> balloons);
    void setDirectory(const std::vector<RoomInfo>& value) {
        listedAt_.clear();
        assign(&State::directory, value, &Rooms::directoryChanged);
    }
    void setWalkedTo(const KeyedText& value) {
        WalkedRooms walked;
        for (const auto& [from, to] : value) {
            walked.put(from, to);
        }
        assign(&State::walkedTo, std::move(walked), &Rooms::walkedToChanged);
    }
    void setPropOffers(const std::vector<PropOffer>& value) {
        assign(&State::propOffers, PropOfferList(value), &Rooms::propOffersChanged);
    }
    void setWardrobe(const std::vector<WardrobeItem>& value) {
        assign(&State::wardrobe, value, &Rooms::wardrobeChanged);
    }
    void setMyProps(const std::vector<Prop>& value) {
        assign(&State::myProps, value, &Rooms::myPropsChanged);
    }

signals:
    // The whole directory may differ: a new list.
    void directoryChanged();
    // The room at `index` of directory() changed in place (its topic, scene, lock or name); no other
    // room did, and none came or went.
    void directoryRoomChanged(int index);
    void topicCategoriesChanged();
    // Every room may differ (a whole replacement), or a room's description changed.
    void roomsChanged();
    // Rows `first` to `last` (inclusive) of the log of the room under `key` are new, at its end.
    void linesAppended(const std::string& key, int first, int last);
    // The log of the room under `key` is to be read afresh: its oldest lines went, the newest kept.
    void linesReplaced(const std::string& key);
    // The room's people may all differ: who stands in it, where, wearing what, or their balloons.
    void occupantsChanged(const std::string& key);
    // One person of the room under `key`, by their name lower-cased, arrived, left, or changed their
    // place, props, avatar or balloon; nobody else in the room did. Whether they are still there is in
    // the room's occupants.
    void occupantChanged(const std::string& key, const std::string& person);
    // The room's description (`info`) changed.
    void roomInfoChanged(const std::string& key);
    // The member is in the room now, or no longer.
    void roomAdded(const std::string& key);
    void roomRemoved(const std::string& key);
    void walkedToChanged();
    // The room the member is in now has another name: the same room, its key `before` is now `after`.
    void roomRenamed(const std::string& before, const std::string& after);
    void roomClosedChanged();
    void roomPeopleChanged();
    void myPropsChanged();
    // Every offer may differ: a whole replacement.
    void propOffersChanged();
    // The offer `id` came to the end of propOffers() or left it; no other changed.
    void propOfferChanged(const QUuid& id);
    void wardrobeChanged();

private:
    void setTopicCategories(const std::vector<std::string>& value) {
        assign(&State::topicCategories, value, &Rooms::topicCategoriesChanged);
    }
    // The reason the room under `key` ended, or none; announced when it changed.
    void closeRoom(const std::string& key, std::optional<Sentence> reason);
    // The sign-off took the member out of every room: the rooms went and each has a reason.
    void everyRoomLeft();
    // What a change of a joined room touched, for its announcement.
    enum class RoomPart { occupants, info };
    // One person of a joined room changes in place; `change` says whether it changed anything, which is
    // then announced for that person alone. A room the member is not in is left alone.
    void changePerson(std::string_view room, const std::string& person,
                      const std::function<bool(JoinedRoom&)>& change);
    // The record of someone the room holds, by their name; someone it doesn't hold is left out.
    void changeOccupant(std::string_view room, std::string_view name,
                        const std::function<void(Occupant&)>& change);
    // Every change of a joined room and every room line pass here; a room the member is not in is
    // left alone. A change is one keyed announcement.
    // The listed room of that name changes in place; announced when it changed.
    void changeListed(std::string_view name, const std::function<void(RoomInfo&)>& change);
    // Where each listed room is in directory(), by its name lower-cased: a cache of the list, checked
    // against it as it is read, as many entries as the directory has rooms.
    Keeping::ReplacedWhole<std::unordered_map<std::string, std::size_t>> listedAt_;
    void mutateRoom(std::string_view name, RoomPart part, const std::function<void(JoinedRoom&)>& change);
    void announce(const std::string& key, RoomPart part);
    // The member is no longer in the room: it goes, with the offers made in it.
    void forgetRoom(const std::string& key);
    // Windows no longer follow a walk from the room key.
    void forgetWalkFrom(const std::string& key);
    void appendToRoom(std::string_view name, ChatLine line);
    // Offers a joined room's line to the chat log: every line of a room the member asked for, and of the
    // unasked rooms kept that the log follows.
    void record(const JoinedRoom& room, const std::string& key, const ChatLine& line);
    // The log follows a room newly kept unasked while the day's cap on new folders allows.
    void followLog(const std::string& key);
    // One line at the end of a joined room's log, which keeps only its newest lines.
    void appendRow(JoinedRooms::iterator room, ChatLine line);
    void roomRequest(const ClientMessage& message, RefusalDone done);
    // The reply handler of joining a room asked for under `requestedKey`: a room of another name
    // counts as a walk there.
    ReplyHandler joinReply(std::string requestedKey, RefusalDone done);
    // The member asked to be in the room under `key`: it is theirs, now or when its state comes.
    void expectRoom(const std::string& key);
    // Wears one more prop at the first free spot.
    void putOn(Prop prop);

    ChatClient& session_;
    std::shared_ptr<SoundPlayer> sounds_;
    std::shared_ptr<Transcripts> transcripts_;
    StrangerKeeping::KeptLogs unaskedLogs_{keptUnaskedRooms};
};

} // namespace velmorin
