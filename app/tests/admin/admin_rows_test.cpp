// What stays chosen in an operators' pane across a load, as every pane keeps it.
#include "app/admin/admin_rows.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace velmorin {
namespace {

using Rows = AdminRows<AdminProblem, int64_t>;

Rows rows(AdminKeep keep) {
    return Rows(
        &AdminData::problems, [](const AdminProblem& problem) { return problem.id; }, keep);
}

AdminData listing(const std::vector<int64_t>& ids) {
    std::vector<AdminProblem> problems;
    for (const int64_t id : ids) {
        problems.push_back({.id = id});
    }
    return AdminData{.problems = problems};
}

TEST(AdminRows, ALoadKeepsTheChosenKeyAsThePaneSays) {
    struct Case {
        AdminKeep keep;
        std::optional<int64_t> chosen;
        std::vector<int64_t> listed;
        std::optional<int64_t> kept;
    };
    const auto none = std::optional<int64_t>();
    for (const Case& c : std::vector<Case>{
             // Members, Reports, Pictures, Gallery: the chosen row while listed, else the first.
             {AdminKeep::listedOrFirst, 7, {1042, 7}, 7},
             {AdminKeep::listedOrFirst, 99, {1042, 7}, 1042},
             {AdminKeep::listedOrFirst, none, {7, 1042}, 7},
             {AdminKeep::listedOrFirst, 7, {}, none},
             // Rooms: a choice made stays, also for a room that is gone; none becomes the first.
             {AdminKeep::chosenOrFirst, none, {3, 4}, 3},
             {AdminKeep::chosenOrFirst, none, {}, none},
             {AdminKeep::chosenOrFirst, 99, {3, 4}, 99},
             // Problems: only a click chooses.
             {AdminKeep::asChosen, 5, {1, 2}, 5},
             {AdminKeep::asChosen, none, {1, 2}, none},
         }) {
        Rows shown = rows(c.keep);
        shown.select(c.chosen);
        const AdminData data = listing(c.listed);
        EXPECT_EQ(shown.take(&data), c.kept != c.chosen);
        EXPECT_EQ(shown.selection(), c.kept)
            << static_cast<int>(c.keep) << " chosen " << c.chosen.value_or(-1);
        // The detail is of a listed row only.
        const AdminProblem* selected = shown.selected();
        EXPECT_EQ(selected != nullptr ? std::optional(selected->id) : none,
                  c.kept && shown.rowOf(c.kept) ? c.kept : none);
    }
}

TEST(AdminRows, ARefusedLoadOrOneThatLeavesTheRowsOutListsNothing) {
    Rows shown = rows(AdminKeep::listedOrFirst);
    const AdminData full = listing({1, 2});
    shown.take(&full);
    ASSERT_EQ(shown.all().size(), 2u);
    EXPECT_EQ(shown.rowOf(2), 1u);

    EXPECT_TRUE(shown.take(nullptr));
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(shown.selection(), std::nullopt);

    shown.take(&full);
    const AdminData without{};
    shown.take(&without);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(shown.rowOf(1), std::nullopt);
}

} // namespace
} // namespace velmorin
