// Every kind of window opened on names a hostile server could send: nothing on screen takes their
// markup for markup, no inserted character changes them, and each selectable label copies them back
// exactly.
#include "app/frame/window_registry.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/outside_text_support.hpp"
#include "app/widgets/text/outside_text_items.hpp"

namespace velmorin {
namespace {

class OutsideTextWindowsTest : public testing::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        client = makeClient();
        windows = std::make_unique<WindowRegistry>(*client, *defaults);
    }
    void TearDown() override { windows.reset(); }

    std::unique_ptr<ChatClient> client;
    std::unique_ptr<WindowRegistry> windows;
};

TEST_F(OutsideTextWindowsTest, EveryWindowShowsHostileNamesAsTheyCame) {
    const char* named[] = {"im", "aim", "aiminfo", "groupchat", "room", "profile", "hostchat"};
    const char* single[] = {"main", "chatlogs", "find", "settings", "admin", "directory"};
    for (const char* kind : single) {
        ASSERT_NE(windows->open(kind), nullptr) << kind;
    }
    for (const std::string& name : testing::hostileNames()) {
        for (const char* kind : named) {
            windows->open(kind, name);
        }
    }
    QTest::qWait(50);
    const std::vector<std::string> faults = testing::faultsOnScreen();
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

// Every item view of every kind of window, however its rows are drawn, draws them through the one
// delegate base that shows an item's text as outside text: a new list can't put a name on screen raw.
TEST_F(OutsideTextWindowsTest, EveryItemViewOfEveryWindowKindDrawsItsItemsAsOutsideText) {
    for (const WindowKind& kind : WindowKind::all()) {
        windows->open(kind.id, "Ada\u202Eevil\u009C");
    }
    QTest::qWait(20);
    std::vector<std::string> faults;
    int views = 0;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* view = qobject_cast<QAbstractItemView*>(widget);
        if (view == nullptr || qobject_cast<QHeaderView*>(view) != nullptr || view->model() == nullptr) {
            continue;
        }
        ++views;
        std::vector<const QAbstractItemDelegate*> delegates{view->itemDelegate()};
        for (int column = 0; column < view->model()->columnCount(); ++column) {
            delegates.push_back(view->itemDelegateForColumn(column));
        }
        for (const QAbstractItemDelegate* delegate : delegates) {
            if (delegate != nullptr && qobject_cast<const OutsideTextItems*>(delegate) == nullptr) {
                faults.push_back(testing::describe(*view).toStdString() + ": " +
                                 delegate->metaObject()->className());
            }
        }
    }
    EXPECT_GT(views, 0);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

} // namespace
} // namespace velmorin
