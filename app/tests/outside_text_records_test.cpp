// Every kind of message a server sends, made from the records' own field tables with every text field
// filled with one hostile value, applied to a signed-on member's session with every kind of window
// open: whatever the value, each place shows the sent text's own characters, nothing in it hides, turns
// or breaks the words around it, nothing takes it for markup or a mnemonic, and drawing every window
// costs little. The windows are made once and reused for every value; a new message kind or field, or
// a new kind of window, joins the sweep by being in its table.
#include "app/frame/window_registry.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/tests/outside_text_support.hpp"
#include "app/tests/scene_test_support.hpp"
#include "protocol/tests/message_samples.hpp"
#include "protocol/wire/server_message.hpp"

#include <QElapsedTimer>

#include <set>

namespace velmorin {
namespace {

// Applies one sample of every server message kind, each text field the value and a running number
// (so that ids and names differ from field to field), as the session would take it off the wire.
void applyEveryKind(ChatClient& client, const std::string& value) {
    const auto text = [&value](int64_t counter) { return value + ' ' + std::to_string(counter); };
    const auto apply = [&]<class Family>() {
        testing::ForEachCase<Family>::run([&]<class Row>() {
            using Payload = typename Row::Type;
            client.handle(ServerMessage(std::in_place_type<Payload>,
                                        testing::SampleMaker(testing::Filling::everything, text).make<Payload>()));
        });
    };
    [&]<class... Families>(CaseFamilies<Families...>*) {
        (apply.template operator()<Families>(), ...);
    }(static_cast<ServerCases::Families*>(nullptr));
}

TEST(OutsideTextRecords, EveryMessageKindFilledWithHostileTextShowsItAsItCameInEveryWindow) {
    testing::SceneWindows scenes;
    ChatClient& client = scenes.sessions[SampleSession::demo];
    WindowRegistry windows(client, *scenes.defaults);
    for (const WindowKind& kind : WindowKind::all()) {
        if (kind.shape != WindowKind::Shape::group) {
            ASSERT_NE(windows.open(kind.id), nullptr) << kind.id;
        }
    }
    for (const testing::HostileValue& value : testing::hostileValues()) {
        SCOPED_TRACE(value.name);
        applyEveryKind(client, value.text);
        // One window of each kind named by the value, as a member opens them from what they show.
        std::vector<QPointer<QWidget>> named;
        for (const WindowKind& kind : WindowKind::all()) {
            if (kind.shape == WindowKind::Shape::group) {
                named.emplace_back(windows.open(kind.id, value.text + " 1"));
            }
        }
        QTest::qWait(20);
        // Drawn once more, each window timed.
        qint64 slowest = 0;
        std::string slowestWindow;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (!window->isVisible()) {
                continue;
            }
            QElapsedTimer timer;
            timer.start();
            window->repaint();
            if (timer.elapsed() > slowest) {
                slowest = timer.elapsed();
                slowestWindow = window->windowTitle().left(40).toStdString();
            }
        }
        // The debug build with its sanitizers runs many times slower than the program; a frame there.
        EXPECT_LT(slowest, 250) << slowestWindow;
        // A 10,000-character name or message is laid out only as far as it can be seen: no window
        // grows past a screen for it.
        for (QWidget* window : QApplication::topLevelWidgets()) {
            EXPECT_TRUE(!window->isVisible() || (window->width() <= 2000 && window->height() <= 2000))
                << window->metaObject()->className() << ' ' << window->width() << "×" << window->height();
        }
        EXPECT_TRUE(testing::onScreen(value.text.substr(0, 3))) << "the windows show the value";
        std::vector<std::string> faults = testing::faultsOnScreen(testing::Hovers::none);
        const std::vector<std::string> oversized = testing::oversizedOnScreen(QString::fromStdString(value.text.substr(0, 3)));
        faults.insert(faults.end(), oversized.begin(), oversized.end());
        const std::vector<std::string> unshown = testing::unshownOnScreen();
        faults.insert(faults.end(), unshown.begin(), unshown.end());
        const std::vector<std::string> split = testing::splitSentences(value.text);
        faults.insert(faults.end(), split.begin(), split.end());
        const std::vector<std::string> lost = testing::lostWords(value.text);
        faults.insert(faults.end(), lost.begin(), lost.end());
        const std::vector<std::string> cut = testing::cutItemsOnScreen(value.text);
        faults.insert(faults.end(), cut.begin(), cut.end());
        const std::vector<std::string> copied = testing::copiedAsShown(value.text);
        faults.insert(faults.end(), copied.begin(), copied.end());
        // Each kind of fault once, so that none is lost past the printer's limit.
        const std::set<std::string> kinds(faults.begin(), faults.end());
        EXPECT_TRUE(kinds.empty()) << ::testing::PrintToString(std::vector<std::string>(kinds.begin(), kinds.end()));
        for (const QPointer<QWidget>& window : named) {
            if (window) {
                window->close();
            }
        }
    }
}

} // namespace
} // namespace velmorin
