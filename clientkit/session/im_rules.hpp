#pragma once
// The rules by which instant messages join a conversation, as pure functions over values: which copy
// is a repeat, which sound an IM plays, the texts the member is shown, and how the history catch-up
// pages forward.
#include "clientkit/session/records/chat_line.hpp"
#include "protocol/keeping/kept.hpp"
#include "protocol/packages/sounds/sound_event.hpp"
#include "protocol/records/members/former_name_hint.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct IMRules {
    // An IM whose last line is older than this starts the talk afresh (the first-IM sound).
    static constexpr std::chrono::seconds quietGap{900};
    // The most history pages one catch-up asks for. A server that says "more" for ever is not followed
    // for ever; the next catch-up goes on from the newest IM this one brought.
    static constexpr int mostHistoryPages = 100;

    // Whether the lines already hold a warning with exactly this text: each is given once.
    static bool holdsWarning(const std::vector<ChatLine>& lines, const std::string& text);
    // A sender's name with the number of the account that wrote under it, for a line that isn't the
    // listed member's.
    static std::string otherAccountName(const std::string& name, int64_t number);
    // Whether a line of the conversation carries the server's identifier (compared exactly).
    static bool holdsServerID(const std::vector<ChatLine>& lines, const std::string& id);
    // The sound of an incoming IM, chosen before its line joins the conversation.
    static SoundEvent soundFor(const std::vector<ChatLine>& lines, Date now);
    static Sentence warningNotice(const std::optional<std::string>& by, int64_t level);
    // Who the session knows went by the sender's name before, for a hint that names someone: a buddy
    // with the hint's number (listed under the name, or met or followed from it to the list), or not
    // known to the session, which then has only the server's word.
    enum class FormerHolder { buddy, unconfirmed };
    // The warning line for a sender whose name and number no longer belong together, or nothing. A hint
    // says the member's buddy was renamed only when the session knows that buddy went by the name;
    // otherwise the line says what the session knows (the number talked to before), or gives the hint
    // as the server's. A hint that names the sender's own number says nothing. The account talked to
    // before is named as the member knows it (`knownAs`: the buddy list's spelling), else as sent.
    static std::optional<Sentence> identityNote(const std::string& name, std::optional<int64_t> number,
                                                const std::optional<FormerNameHint>& formerly,
                                                std::optional<int64_t> knownNumber,
                                                FormerHolder formerHolder = FormerHolder::unconfirmed,
                                                const std::optional<std::string>& knownAs = std::nullopt);
    // Why a reply isn't sent when the name leads to another account (`holder`, as the server lists it)
    // than the one the conversation is with now (`talkingTo`, as its window is headed): sent by name, it
    // would reach someone the window doesn't show, sealed with keys that aren't theirs.
    static std::string otherHolderReason(int64_t talkingTo, int64_t holder);
    // The same for what the conversation's menu does by name (block, warn, report, challenge).
    static std::string otherHolderActionReason(int64_t talkingTo, int64_t holder);
    // The note before a line the member sent from another device under the name to another account
    // (`sentTo`) than the one the conversation is with (`talkingTo`).
    static Sentence sentElsewhereNote(const std::string& name, int64_t sentTo, int64_t talkingTo);
    // The `since` of the next history page, given the page's last time and the `since` that asked for
    // the page (when known). The boundary millisecond is asked for again, so that its IMs beyond the
    // page's end come too (copies already shown drop out by their identifier); a page that did not get
    // past its own `since` moves on by one millisecond instead of asking the same again for ever.
    // Nothing when the server went back before what was asked.
    static std::optional<int64_t> nextHistorySince(int64_t lastAt, std::optional<int64_t> askedSince);
    // Moves a read mark forward; it never moves back. True when it moved.
    static bool raiseMark(Keeping::KeptMap<std::string, int64_t>& marks, const std::string& key,
                          int64_t through);
};

} // namespace velmorin
