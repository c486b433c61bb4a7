#pragma once
// The requests an app service sends to the server, one record per case. The codec checks no limits or
// cross-field rules: a lookup with neither field or an empty text passes through as it is.
#include "protocol/records/apps/app_game.hpp"
#include "protocol/records/apps/app_records.hpp"
#include "protocol/records/apps/im_action.hpp"
#include "protocol/records/coding/record.hpp"
#include "protocol/records/messages/report_reason.hpp"
#include "protocol/records/messages/reported_line.hpp"
#include "protocol/records/presence.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace velmorin::service_request {

// Lets argument lookup find the field-wise equality of records for the cases, so whole messages compare.
using velmorin::operator==;

// An account, by member number or by screen name; answered by `account`.
struct Lookup {
    std::optional<int64_t> number;
    std::optional<std::string> name;

    static constexpr auto fields() {
        return Fields{field("number", &Lookup::number), field("name", &Lookup::name)};
    }
};

// What a member is doing in the app; an absent activity clears it.
struct SetActivity {
    int64_t number = 0;
    std::optional<Activity> activity;

    static constexpr auto fields() {
        return Fields{field("number", &SetActivity::number), field("activity", &SetActivity::activity)};
    }
};

// An instant message between two members, with an optional action button; answered by `sent`.
struct SendIM {
    int64_t from = 0;
    int64_t to = 0;
    std::string text;
    std::optional<IMAction> action;

    static constexpr auto fields() {
        return Fields{field("from", &SendIM::from), field("to", &SendIM::to), field("text", &SendIM::text),
                      field("action", &SendIM::action)};
    }
};

// A report by member `from` about member `about`; `place` names where it happened in the app's words.
struct Report {
    int64_t from = 0;
    int64_t about = 0;
    ReportReason reason{};
    std::optional<std::string> note;
    std::optional<std::vector<ReportedLine>> evidence;
    std::optional<std::string> place;

    static constexpr auto fields() {
        return Fields{field("from", &Report::from),         field("about", &Report::about),
                      field("reason", &Report::reason),     field("note", &Report::note),
                      field("evidence", &Report::evidence), field("place", &Report::place)};
    }
};

// The app's own description: the fields of AppInfo other than its id and address, all optional.
struct Describe {
    std::optional<std::string> name;
    std::optional<std::string> label;
    std::optional<std::string> emoji;
    std::optional<std::vector<AppGame>> games;
    std::optional<std::string> blurb;

    static constexpr auto fields() {
        return Fields{field("name", &Describe::name), field("label", &Describe::label),
                      field("emoji", &Describe::emoji), field("games", &Describe::games),
                      field("blurb", &Describe::blurb)};
    }
};

// The answer to `challengeAccepted`: the table's address, or a problem.
struct ChallengeTable {
    std::string challenge;
    std::optional<std::string> url;
    std::optional<std::string> problem;

    static constexpr auto fields() {
        return Fields{field("challenge", &ChallengeTable::challenge), field("url", &ChallengeTable::url),
                      field("problem", &ChallengeTable::problem)};
    }
};

// The answer to `recordAsked`: the member's records in the app's games, possibly none.
struct RecordMessage {
    std::string ask;
    std::vector<AppRecord> games;

    static constexpr auto fields() {
        return Fields{field("ask", &RecordMessage::ask), field("games", &RecordMessage::games)};
    }
};

// A member's account, profile and presence, by number or by screen name; answered by `member`.
struct GetMember {
    std::optional<int64_t> number;
    std::optional<std::string> name;

    static constexpr auto fields() {
        return Fields{field("number", &GetMember::number), field("name", &GetMember::name)};
    }
};

// A member's buddies; answered by `buddies` for the same number.
struct GetBuddies {
    int64_t number = 0;

    static constexpr auto fields() { return Fields{field("number", &GetBuddies::number)}; }
};

// The address of a member's page in the app; an absent address clears it.
struct SetPage {
    int64_t number = 0;
    std::optional<std::string> url;

    static constexpr auto fields() {
        return Fields{field("number", &SetPage::number), field("url", &SetPage::url)};
    }
};

// How many pictures wait, and where.
struct SetWaiting {
    int64_t pictures = 0;
    std::optional<std::string> url;

    static constexpr auto fields() {
        return Fields{field("pictures", &SetWaiting::pictures), field("url", &SetWaiting::url)};
    }
};

// A problem the app noticed, optionally about one member; the kind words are the app's.
struct NoteProblem {
    std::string kind;
    std::string text;
    std::optional<int64_t> number;

    static constexpr auto fields() {
        return Fields{field("kind", &NoteProblem::kind), field("text", &NoteProblem::text),
                      field("number", &NoteProblem::number)};
    }
};

} // namespace velmorin::service_request
