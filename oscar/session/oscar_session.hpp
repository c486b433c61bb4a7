#pragma once
// The client side of OSCAR for one outside account: sign-on through the authorizer and the BOS server,
// messages, presence, info, the server-side buddy list and buddy icons over a second link.
#include "oscar/session/flap_session.hpp"
#include "oscar/wire/feedbag_item.hpp"
#include "oscar/wire/snac.hpp"
#include "oscar/wire/user_info.hpp"
#include "protocol/keeping/kept.hpp"

#include <set>

namespace velmorin {

enum class OSCARPhase { idle, authenticating, connectingBOS, signingOn, online, signedOff };

class OSCARSession : public FLAPSession<OSCARPhase> {
public:
    struct Account {
        std::string host;
        uint16_t port = 0;
        std::string screenName;
        std::string password;
        bool operator==(const Account&) const = default;
    };
    struct Client {
        std::string name;
        uint16_t major = 0;
        uint16_t minor = 0;
        uint16_t point = 0;
        uint16_t build = 0;
        bool operator==(const Client&) const = default;
    };
    using Phase = OSCARPhase;

    OSCARSession(Account account, Client client, RandomSource random = systemRandom());

    bool invisible() const { return invisible_; }
    const std::vector<FeedbagItem>& feedbagItems() const { return feedbag_; }

    Outputs start() override;
    Outputs connected() override { return {}; }
    Outputs received(std::span<const uint8_t> bytes) override;

    SentIM sendIM(std::string_view to, std::string_view text) override;
    // The same for a message already in AIM HTML.
    SentIM sendIMHTML(std::string_view to, std::string_view html);
    Outputs setTyping(std::string_view to, OSCARTyping state) override;
    Outputs setAway(std::optional<std::string> text) override;
    Outputs setIdle(std::optional<Time> since) override;
    Outputs setInvisible(bool invisible) override;
    bool canBeInvisible() const override { return true; }

    Outputs addBuddy(std::string_view name, std::optional<std::string> group) override;
    using AIMSession::addBuddy;
    Outputs removeBuddy(std::string_view name) override;
    Outputs moveBuddy(std::string_view name, std::string_view group) override;
    Outputs renameGroup(std::string_view from, std::string_view to) override;

    Outputs fetchInfo(std::string_view name) override;
    Outputs fetchAwayMessage(std::string_view name);
    Outputs setProfile(std::optional<std::string> text) override;

    bool canShowIcons() const override { return true; }
    Outputs fetchIcon(std::string_view name, const Bytes& hash) override;
    Outputs setIcon(std::optional<Bytes> picture) override;

    Outputs linkOpened(LinkID) override { return {}; }
    Outputs linkReceived(LinkID id, std::span<const uint8_t> bytes) override;
    Outputs linkClosed(LinkID id, std::optional<std::string> error) override;

    static std::array<uint8_t, 16> passwordHash(std::string_view password, std::string_view key);
    static std::pair<std::string, uint16_t> split(std::string_view address, uint16_t defaultPort);
    static std::vector<uint16_t> rateClassIDs(const Bytes& body);

private:
    // Lets tests set counters that would take billions of calls to reach.
    friend struct OSCARSessionProbe;

    struct PendingIM {
        uint64_t id;
        bool stored;
    };
    struct BARTConnecting {
        LinkID id;
        Bytes cookie;
    };
    struct BARTReady {
        LinkID id;
    };
    struct BARTRequested {};
    using BARTLink = std::variant<BARTConnecting, BARTReady, BARTRequested>;
    struct IconRequest {
        std::string name;
        Bytes hash;
    };
    struct Icon {
        Bytes data;
        Bytes hash;
    };
    enum class IDField { group, item };

    // Sending.
    uint32_t nextRequestID();
    OSCAROutput snac(uint16_t foodGroup, uint16_t subGroup, Bytes body);
    OSCAROutput snac(uint16_t foodGroup, uint16_t subGroup, const OSCARWriter& body);

    // Sign-on and dispatch.
    Outputs handle(const FLAPFrame& frame);
    Outputs handle(const SNAC& snac);
    Outputs signOnFrame();
    Outputs challengeResponse(const SNAC& snac);
    Outputs loginResponse(const SNAC& snac);
    Outputs hostOnline(const SNAC& snac);
    Outputs rateParamsReply(const SNAC& snac);
    Outputs signOffFrame(const FLAPFrame& frame);
    Outputs finishSigningOn();
    Outputs miss(OSCARMiss::Kind kind, std::string command, std::optional<std::string> phase = std::nullopt);
    Outputs unhandled(const SNAC& snac);
    Outputs unreadable(const OSCARWireError& error);
    std::string phaseText() const;

    // Messages, presence and info.
    Bytes im(uint64_t cookie, std::string_view to, const TLVs& tlvs) const;
    TLVs awayInfo(bool withCapabilities) const;
    TLVs profileTLVs() const;
    OSCAROutput statusFields();
    Outputs arrived(const OSCARUserInfo& info);
    Outputs autoRespond(const std::string& to);
    Outputs incomingIM(const SNAC& snac);
    Outputs incomingTyping(const SNAC& snac);
    Outputs arrivals(const SNAC& snac);
    Outputs departures(const SNAC& snac);
    Outputs userInfoReply(const SNAC& snac);
    Outputs locateError(const SNAC& snac);
    Outputs icbmAnswer(const SNAC& snac, bool accepted);
    Outputs warned(const SNAC& snac);
    Outputs setInfoOutput(const TLVs& tlvs);

    // Server-side buddy list.
    Outputs feedbagReply(const SNAC& snac);
    Outputs feedbagPushed(const SNAC& snac);
    // What the pushes of one read changed, told once at its end: the names they unlisted lose their
    // presence, and the list goes out whole. A read of many pushes costs one rebuild, not one each.
    Outputs flushListChanges();
    Outputs feedbagStatus(const SNAC& snac);
    Outputs feedbagArrived();
    void rebuildGroups();
    std::vector<FeedbagItem> groupItems() const;
    std::optional<FeedbagItem> rootItem() const;
    std::optional<FeedbagItem> existingGroup(const std::optional<std::string>& name) const;
    bool idsAvailable(const std::optional<std::string>& group) const;
    // The group to use, made (with its outputs) when it does not exist; idsAvailable() must hold.
    FeedbagItem groupItem(const std::optional<std::string>& name, Outputs& outputs);
    OSCAROutput feedbagChange(uint16_t subGroup, const std::vector<FeedbagItem>& items);
    std::optional<uint16_t> unusedID(IDField field) const;
    void replace(const FeedbagItem& item);
    std::vector<FeedbagItem> matches(std::string_view name) const;
    // Takes the items out of the list and sends each group that lost one its shorter order list.
    Outputs removeFromGroups(const std::vector<FeedbagItem>& removed);
    // Appends the item id to the group's order list, sends the group and closes the cluster.
    void listInGroup(FeedbagItem group, uint16_t itemID, Outputs& out);
    bool feedbagEditable() const { return phase_ == Phase::online && hasFeedbag_; }

    // Buddy icons.
    Outputs iconItem();
    Outputs bartWork();
    Outputs bartSNAC(LinkID id, const SNAC& snac);
    Outputs closeLinks() override;
    Outputs bartReply(const SNAC& snac);
    Outputs serviceResponse(const SNAC& snac);
    Outputs oserviceError(const SNAC& snac);
    OSCAROutput linkFrame(LinkID id, uint8_t channel, Bytes payload);
    OSCAROutput linkSNAC(LinkID id, uint16_t foodGroup, uint16_t subGroup, Bytes body);
    std::optional<LinkID> bartLinkID() const;
    void dropBART();

    Account account_;
    Client client_;
    RandomSource random_;

    bool invisible_ = false;
    std::optional<Icon> icon_;
    uint32_t lastRequestID_ = 0;
    Bytes cookie_;
    // The food groups of the server's one host-online message.
    Keeping::ReplacedWhole<std::vector<uint16_t>> hostFoodGroups_;
    // The member's server-side list and the parts of it still arriving: each holds at most
    // maxListEntries, past which the server's entries and the member's adds are refused, said once.
    Keeping::MemberKeyed<std::vector<FeedbagItem>> feedbag_;
    Keeping::MemberKeyed<std::vector<FeedbagItem>> feedbagParts_;
    bool hasFeedbag_ = false;
    // Pushes applied to feedbag_ whose consequences wait for flushListChanges, and the names the items
    // they replaced listed; emptied at each, so it holds at most what one read brought.
    bool listChanged_ = false;
    Keeping::ReplacedWhole<std::vector<std::string>> touched_;
    // Answers the server owes, by request id: auto-responses to a flood of strangers ask for them too,
    // so they are kept by the one rule. One let go was never answered; the connection's own wait for it
    // ends it (outside_requests.hpp).
    Keeping::KeptMap<uint32_t, PendingIM> pendingIMs_;
    // Buddies of the list whose away message was asked.
    Keeping::MemberKeyed<std::set<std::string>> awayAsked_;
    Keeping::KeptMap<uint32_t, std::string> infoRequests_;
    std::optional<BARTLink> bart_;
    FLAPDecoder bartDecoder_;
    uint16_t bartSequence_ = 0;
    // One waiting request a buddy of the list (fetchIcon).
    Keeping::MemberKeyed<std::vector<IconRequest>> iconQueue_;
    bool uploadNeeded_ = false;
    bool noBART_ = false;
};

} // namespace velmorin
