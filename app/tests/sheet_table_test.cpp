// The sheet table: a sheet on screen stays until its own row lets it go, a new identity of that row
// replaces it without writing back, what the member asked for comes before what the session puts up,
// which waits while another sheet is up on its window and, once up quietly, gives way to the member's
// until they go to it; a dismissed sheet forgets what was asked and writes back once; a row that
// refreshes its sheet shows each new identity on the one it made.
#include "app/frame/sheet_table.hpp"
#include "app/tests/app_test_support.hpp"

#include <QDialog>
#include <QPointer>

#include <map>

namespace velmorin {
namespace {

using testing::eventually;

class SheetTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.show();
        // Added in two calls and out of order: the priorities decide.
        table->add({row("later", 20)});
        table->add({row("first", 10), {"asked", 30, table->asked("asked"), make("asked"), closer("asked")}});
    }

    SheetRow row(const std::string& kind, int priority) {
        return {kind, priority, [this, kind] { return identities[kind]; }, make(kind), closer(kind)};
    }
    static std::function<QDialog*(QWidget*, const std::string&)> make(const std::string& kind) {
        return [kind](QWidget* host, const std::string& identity) {
            auto* dialog = new QDialog(host);
            dialog->setObjectName(QString::fromStdString(kind + ":" + identity));
            return dialog;
        };
    }
    std::function<void(const std::string&)> closer(const std::string& kind) {
        return [this, kind](const std::string& identity) {
            closedLog.push_back(kind + ":" + identity);
            identities[kind].reset();
        };
    }
    QString shown() const { return table->sheet() != nullptr ? table->sheet()->objectName() : QString(); }

    QWidget window;
    SheetTable* table = new SheetTable(window);
    std::map<std::string, std::optional<std::string>> identities;
    std::vector<std::string> closedLog;
};

TEST_F(SheetTableTest, ASheetOnScreenStaysUntilItsRowLetsItGoAndReplacingWritesNothingBack) {
    EXPECT_EQ(shown(), "");
    identities["later"] = "a";
    table->update();
    EXPECT_EQ(shown(), "later:a");
    // Wanted more, but the sheet on screen is not taken from the member.
    identities["first"] = "x";
    table->update();
    EXPECT_EQ(shown(), "later:a");
    identities["later"] = "b";
    table->update();
    EXPECT_EQ(shown(), "later:b");
    identities["later"].reset();
    table->update();
    EXPECT_EQ(shown(), "first:x");
    identities["first"] = "y";
    table->update();
    EXPECT_EQ(shown(), "first:y");
    identities["first"].reset();
    table->update();
    EXPECT_EQ(shown(), "");
    EXPECT_TRUE(closedLog.empty());
}

TEST_F(SheetTableTest, WhatTheMemberAsksForComesBeforeWhatTheSessionPutsUpWhichWaitsForOtherSheets) {
    SheetRow session = row("session", 5);
    session.opening = WindowOpening::bySession;
    table->add({session});
    // Another sheet is up on the window: the session's waits, unseen.
    auto* other = new QDialog(&window);
    other->open();
    identities["session"] = "s";
    table->update();
    EXPECT_EQ(shown(), "session:s");
    QTest::qWait(300);
    EXPECT_FALSE(table->sheet()->isVisible());
    // The member asks for a sheet meanwhile: theirs comes first, the waiting one gives way.
    table->ask("asked");
    EXPECT_EQ(shown(), "asked:");
    EXPECT_TRUE(table->sheet()->isVisible());
    table->sheet()->reject();
    other->reject();
    ASSERT_TRUE(eventually([&] { return shown() == "session:s" && table->sheet()->isVisible(); }));
    EXPECT_EQ(closedLog, std::vector<std::string>{"asked:"});
}

TEST_F(SheetTableTest, ASessionSheetTheMemberHasNotGoneToGivesWayToTheirsAndComesBackAfter) {
    SheetRow session = row("session", 5);
    session.opening = WindowOpening::bySession;
    table->add({session});
    identities["session"] = "s";
    table->update();
    ASSERT_TRUE(eventually([&] { return table->sheet() != nullptr && table->sheet()->isVisible(); }));
    // Up quietly: the window's menus still work, and the sheet the member asks for comes at once.
    EXPECT_EQ(table->sheet()->windowModality(), Qt::NonModal);
    table->ask("asked");
    EXPECT_EQ(shown(), "asked:");
    EXPECT_TRUE(table->sheet()->isVisible());
    EXPECT_TRUE(closedLog.empty()) << "taken down, not answered";
    table->sheet()->reject();
    ASSERT_TRUE(eventually([&] { return shown() == "session:s" && table->sheet()->isVisible(); }));
    EXPECT_EQ(closedLog, std::vector<std::string>{"asked:"});

    // Once the member went to it (a click in it), it is theirs to finish like any sheet.
    QTest::mouseClick(table->sheet(), Qt::LeftButton);
    table->ask("asked");
    EXPECT_EQ(shown(), "session:s");
}

TEST_F(SheetTableTest, ADismissedSheetWritesBackOnceAndTheNextComes) {
    identities["later"] = "a";
    table->update();
    // Asked for while another sheet is up: it comes when that one goes.
    table->ask("asked");
    ASSERT_EQ(shown(), "later:a");
    table->sheet()->reject();
    ASSERT_TRUE(eventually([&] { return shown() == "asked:"; }));
    EXPECT_EQ(closedLog, std::vector<std::string>{"later:a"});
    table->sheet()->accept();
    ASSERT_TRUE(eventually([&] { return closedLog.size() == 2; }));
    // Asking is forgotten once its sheet is dismissed.
    table->update();
    EXPECT_EQ(shown(), "");
    EXPECT_EQ(closedLog.back(), "asked:");
}

TEST_F(SheetTableTest, ARowThatRefreshesShowsEachNewIdentityOnOneSheetAndWritesBackTheLast) {
    int made = 0;
    SheetRow refreshing = row("notice", 1);
    refreshing.make = [&made, make = refreshing.make](QWidget* host, const std::string& identity) {
        ++made;
        return make(host, identity);
    };
    refreshing.refresh = [](QDialog& sheet, const std::string& identity) {
        sheet.setObjectName(QString::fromStdString("notice:" + identity));
    };
    table->add({refreshing});
    identities["notice"] = "1";
    table->update();
    const QPointer<QDialog> first = table->sheet();
    for (const char* identity : {"2", "3", "4"}) {
        identities["notice"] = identity;
        table->update();
    }
    EXPECT_EQ(made, 1);
    EXPECT_EQ(table->sheet(), first.data());
    EXPECT_EQ(shown(), "notice:4");
    // Another kind still takes its place as before.
    identities["notice"].reset();
    identities["later"] = "a";
    table->update();
    EXPECT_EQ(shown(), "later:a");
    EXPECT_TRUE(closedLog.empty());
    identities["later"].reset();
    identities["notice"] = "5";
    table->update();
    identities["notice"] = "6";
    table->update();
    EXPECT_EQ(made, 2);
    table->sheet()->reject();
    ASSERT_TRUE(eventually([&] { return !closedLog.empty(); }));
    EXPECT_EQ(closedLog, std::vector<std::string>{"notice:6"});
}

} // namespace
} // namespace velmorin
