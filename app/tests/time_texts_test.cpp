// Dates as the member reads them: a record's time of 0 (or none, read as 0) is no date, whichever way
// it is written, and the places that write one leave their words about it out.
#include "app/account/account_rules.hpp"
#include "app/admin/member_detail_rules.hpp"
#include "app/people/profile_rules.hpp"
#include "app/tests/fixed_locale.hpp"
#include "app/widgets/time/time_texts.hpp"

#include <algorithm>
#include <functional>

namespace velmorin {
namespace {

using TimeTextsTest = testing::FixedLocale;

// Each form is written twice over: once for a real moment, which proves the writer works at all,
// and then for 0 and -1, which must give an empty text. Without the first check a writer that
// returned nothing would pass.
TEST_F(TimeTextsTest, ATimeOfZeroOrBeforeIsNoDateInEveryForm) {
    using TimeTexts::Style;
    const struct {
        const char* form;
        // Every writer is handed milliseconds. TimeTexts::date takes seconds, so its lambda
        // divides first: 1'700'000'000'000 becomes 1'700'000'000.0, and -1 becomes -0.001, still
        // below zero.
        std::function<QString(int64_t)> write;
        QString moment;
    } forms[] = {
        {"dateTime", [](int64_t at) { return TimeTexts::dateTime(at); }, "Nov 14, 2023, 10:13\u202FPM"},
        {"date", [](int64_t at) { return TimeTexts::date(static_cast<double>(at) / 1000.0); },
         "Nov 14, 2023"},
        {"shortDateTime", [](int64_t at) { return TimeTexts::shortDateTime(at); }, "11/14/23, 10:13\u202FPM"},
        {"formatted",
         [](int64_t at) {
             // Locale and zone are given here, so the German text does not depend on the fixture's
             // own locale.
             return TimeTexts::formatted(at, Style::longStyle, Style::none,
                                         {.locale = "de_DE", .timeZone = "UTC"});
         },
         "14. November 2023"},
        {"fromSkeleton", [](int64_t at) { return TimeTexts::fromSkeleton(at, "yMMMM"); }, "November 2023"},
        {"relative",
         [this](int64_t at) { return TimeTexts::relative(QDateTime::fromMSecsSinceEpoch(at, Qt::UTC), now); },
         "now"},
    };
    for (const auto& form : forms) {
        EXPECT_EQ(form.write(1'700'000'000'000), form.moment) << form.form;
        // The -1 shows that the rule is "zero or less", not just "equal to zero".
        for (const int64_t none : {int64_t{0}, int64_t{-1}}) {
            EXPECT_EQ(form.write(none), QString()) << form.form << " " << none;
        }
    }
}

TEST_F(TimeTextsTest, WordsAboutATimeThatIsNoneAreLeftOut) {
    EXPECT_EQ(AccountRules::lastSignedOn(0), "");
    EXPECT_EQ(AccountRules::allowanceText(0, 0), "No invites left this month.");
    EXPECT_EQ(AccountRules::inviteDetail(MemberInvite{.expiresAt = 0}).sent(), "Good until used");
    // No date comes back in two shapes: memberSince gives nullopt, longDateTime an empty string.
    EXPECT_EQ(ProfileRules::memberSince(0, "en_US"), std::nullopt);
    EXPECT_EQ(ProfileRules::longDateTime(0, "en_US"), "");

    AdminMember member{.status = Status::offline, .memberSince = 0, .lastSeen = 0};
    member.formerNames = {FormerName{.name = "Ada1", .until = 0}};
    std::vector<std::string> rows;
    for (const MemberDetailRules::Row& row : MemberDetailRules::rows(member)) {
        rows.push_back(row.label + ": " + row.value.sent());
    }
    // Exactly one: a missing row fails as well as a doubled one. This row stays, with words in
    // place of the date.
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Last seen: Never recorded"), 1)
        << ::testing::PrintToString(rows);
    EXPECT_EQ(std::count(rows.begin(), rows.end(), "Formerly: Ada1"), 1) << ::testing::PrintToString(rows);
    for (const std::string& row : rows) {
        EXPECT_FALSE(row.starts_with("Member since")) << row;
        // Zero taken as a Unix time falls in 1970 in UTC, so that year in a row means it was
        // written as a date.
        EXPECT_EQ(row.find("1970"), std::string::npos) << row;
    }
}

} // namespace
} // namespace velmorin
