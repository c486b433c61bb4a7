#pragma once
// The client side of TOC2 for one outside account: text commands in FLAP frames, server lines back.
#include "oscar/session/flap_session.hpp"
#include "oscar/session/oscar_session.hpp"

namespace velmorin {

enum class TOCPhase { idle, connecting, signingOn, online, signedOff };

class TOCSession : public FLAPSession<TOCPhase> {
public:
    using Phase = TOCPhase;

    // The largest command in bytes, its terminating zero byte included.
    static constexpr std::size_t maxCommand = 2048;
    // A profile page is kept only up to this many bytes.
    static constexpr std::size_t maxPage = 262143;

    TOCSession(OSCARSession::Account account, OSCARSession::Client client,
               RandomSource random = systemRandom());

    Outputs start() override;
    Outputs connected() override;
    Outputs received(std::span<const uint8_t> bytes) override;

    SentIM sendIM(std::string_view to, std::string_view text) override;
    Outputs setTyping(std::string_view to, OSCARTyping state) override;
    Outputs setAway(std::optional<std::string> text) override;
    Outputs setIdle(std::optional<Time> since) override;
    Outputs setInvisible(bool) override { return {}; }
    bool canBeInvisible() const override { return false; }

    Outputs addBuddy(std::string_view name, std::optional<std::string> group) override;
    using AIMSession::addBuddy;
    Outputs removeBuddy(std::string_view name) override;
    Outputs moveBuddy(std::string_view name, std::string_view group) override;
    Outputs renameGroup(std::string_view from, std::string_view to) override;

    Outputs fetchInfo(std::string_view name) override;
    Outputs setProfile(std::optional<std::string> text) override;

    bool canShowIcons() const override { return false; }
    Outputs fetchIcon(std::string_view, const Bytes&) override { return {}; }
    Outputs setIcon(std::optional<Bytes>) override { return {}; }

    Outputs linkOpened(LinkID id) override;
    Outputs linkReceived(LinkID id, std::span<const uint8_t> bytes) override;
    Outputs linkClosed(LinkID id, std::optional<std::string> error) override;

    static std::string escape(std::string_view text);
    static std::string roast(std::string_view password);
    static int64_t loginCode(std::string_view screenName, std::string_view password);
    static Sentence error(std::string_view code, std::string_view argument);
    static std::optional<std::string> profile(std::string_view page);
    // The authorizer that "toc2_login" names: the build's setting, or the host the session connects to
    // when the build sets none, so that the field is never empty.
    static std::string authorizerHost(std::string_view setting, std::string_view connectHost);

private:
    struct Page {
        std::string name;
        std::string path;
        Bytes response;
    };
    // A profile asked for: the name as the member wrote it, and when it was asked among the others.
    struct InfoAsked {
        std::string name;
        uint64_t order = 0;
    };
    // An IM the server may still refuse. TOC says nothing when one goes through, so each is forgotten
    // once a refusal, which comes back at once, could no longer be for it.
    struct IMSent {
        std::string name;
        std::string key;
        Time at;
        uint64_t order = 0;
    };
    static constexpr std::chrono::seconds refusalWindow{60};

    std::optional<OSCAROutput> command(std::string_view text);
    // A buddy-list edit's command; one that doesn't fit a frame throws std::length_error, as an OSCAR
    // edit too large for its frame does, so the edit ends with the member told instead of nothing.
    OSCAROutput editCommand(std::string_view text);
    Outputs handle(const FLAPFrame& frame);
    Outputs handleLine(std::string_view line);
    Outputs signOnFrame();
    Outputs config(std::string_view rest);
    // Replaces the list; the event that says entries were dropped past the cap, if any.
    Outputs readConfig(std::string_view text);
    // Groups and buddies, as the cap counts them.
    std::size_t listEntries() const;
    Outputs presence(std::string_view word, std::string_view rest);
    Outputs instantMessage(std::string_view word, std::string_view rest, std::size_t fields);
    Outputs clientEvent(std::string_view rest);
    Outputs serverListChange(std::string_view word, std::string_view rest);
    Outputs serverError(std::string_view rest);
    Outputs gotoURL(std::string_view rest);
    // The profile asked for first of those not answered yet, taken out; none when none waits.
    std::optional<std::string> takeEarliestInfo();
    // The newest IM still open to a refusal, to the key given or to anyone; none when none waits.
    std::optional<std::pair<uint64_t, IMSent>> latestIM(std::optional<std::string_view> key);
    // A refusal the server sends for an IM, which says nothing of the ones that went through: the
    // answer to the newest one it can be for, sent when the buddy was most likely already gone.
    std::optional<Outputs> refusedIM(std::string_view code, std::string_view argument);
    Outputs miss(OSCARMiss::Kind kind, std::string_view command);
    Outputs closeLinks() override;
    Outputs awayCommand();
    Outputs profileCommand();
    Outputs autoRespond(const std::string& to);
    Outputs buddyListEvent() const;
    std::optional<std::size_t> groupNamed(std::string_view name, bool ignoringCase) const;
    bool listed(const std::string& key) const;

    OSCARSession::Account account_;
    OSCARSession::Client client_;
    RandomSource random_;

    // By the key of the buddy the member asked about; a page for each answered one.
    Keeping::MemberKeyed<std::map<std::string, InfoAsked>> infoAsked_;
    // Infos and IMs draw from one count, so that a refusal can tell which was asked last.
    uint64_t askOrder_ = 0;
    // The member's own sends, by message id.
    Keeping::KeptMap<uint64_t, IMSent> imsSent_;
    Keeping::MemberKeyed<std::map<LinkID, Page>> pages_;
};

} // namespace velmorin
