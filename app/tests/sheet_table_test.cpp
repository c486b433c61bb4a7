// The sheet table: the wanted row of lowest priority shows, a new identity replaces the sheet without
// writing back, and a dismissed sheet forgets what was asked and writes back once.
#include "app/frame/sheet_table.hpp"
#include "app/tests/app_test_support.hpp"

#include <QDialog>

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

TEST_F(SheetTableTest, TheWantedRowOfLowestPriorityShowsAndReplacingWritesNothingBack) {
    EXPECT_EQ(shown(), "");
    identities["later"] = "a";
    table->update();
    EXPECT_EQ(shown(), "later:a");
    identities["first"] = "x";
    table->update();
    EXPECT_EQ(shown(), "first:x");
    identities["first"] = "y";
    table->update();
    EXPECT_EQ(shown(), "first:y");
    identities["first"].reset();
    table->update();
    EXPECT_EQ(shown(), "later:a");
    EXPECT_TRUE(closedLog.empty());
}

TEST_F(SheetTableTest, ADismissedSheetWritesBackOnceAndTheNextComes) {
    table->ask("asked");
    identities["later"] = "a";
    table->update();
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

} // namespace
} // namespace velmorin
