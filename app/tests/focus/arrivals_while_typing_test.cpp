// What arrives while the member types, under a real window manager, with real keys through the X server:
// an add link another program hands to the running client, and an IM from a second sign-on on the
// loopback server, each arriving mid-sentence while the member types in an IM window, in a room, or in
// another program. Every character lands where it was typed, the keys stay there, and what arrived
// waits beside its window without them.
#include "app/appearance/gallery_sheet.hpp"
#include "app/buddylist/add_buddy_sheet.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/frame/quiet_sheet.hpp"
#include "app/frame/sheet_table.hpp"
#include "app/shell/main_window.hpp"
#include "app/tests/focus/another_program.hpp"
#include "app/tests/focus/window_manager_fixture.hpp"
#include "clientkit/locker/locker_sync.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/models/rooms.hpp"

#include <QApplication>
#include <QDialog>
#include <QPointer>

#include <functional>
#include <memory>

namespace velmorin {
namespace {

using testing::eventually;
using testing::settle;
using testing::shown;
using testing::textOf;

class UnderWindowManagerArrivals : public testing::UnderWindowManager {
protected:
    // Where the member types: the text typed there so far, and whether the keys are still there.
    struct Place {
        std::function<std::string()> text;
        std::function<bool()> hasKeys;
    };

    // A window the member opened for typing, its first field with the keys.
    Place inWindow(QWidget* window) {
        EXPECT_TRUE(window != nullptr && window->isActiveWindow());
        QPointer<QWidget> field = QApplication::focusWidget();
        EXPECT_TRUE(field != nullptr && KeyboardFocus::isTypingField(*field));
        return {[field] { return field ? textOf(field) : std::string("(gone)"); },
                [window] { return testing::hasKeys(window); }};
    }

    Place inAnotherProgram() {
        const QRect screen = main->screen()->availableGeometry();
        other = std::make_unique<testing::AnotherProgram>(screen.bottomRight() - QPoint(420, 120));
        EXPECT_TRUE(other->started());
        EXPECT_TRUE(other->click());
        EXPECT_TRUE(other->hasKeys());
        return {[this] { return other->text(); }, [this] { return other->activeOnDesktop(); }};
    }

    // What arrives, and where it waits once it did.
    struct Arrival {
        const char* what;
        std::function<void()> arrive;
        std::function<QWidget*()> arrived;
    };
    std::vector<Arrival> arrivals() {
        return {
            {"a handed add link",
             [this] {
                 windows->open("main", std::nullopt, WindowOpening::bySession);
                 main->findChild<MainWindow*>()->openURL(QUrl(QStringLiteral("velmorin://add/Moss")));
             },
             [this]() -> QWidget* {
                 auto* sheet = qobject_cast<AddBuddySheet*>(list().sheets().sheet());
                 return sheet != nullptr && sheet->isVisible() ? sheet : nullptr;
             }},
            {"an IM from a second sign-on", [this] { linus->conversations().sendIM("Grace", "psst", {}); },
             [this]() -> QWidget* {
                 QWidget* window = windows->find("im", "linus");
                 return shown(window) ? window : nullptr;
             }},
        };
    }

    // Typed on either side of the arrival, the second part once it has come.
    void typeThrough(const Place& place, const Arrival& arrival) {
        testing::XTyping before("one two ");
        ASSERT_TRUE(eventually([&] { return !place.text().empty(); })) << keysAt();
        arrival.arrive();
        ASSERT_TRUE(before.done());
        QWidget* arrived = nullptr;
        ASSERT_TRUE(eventually([&] { return (arrived = arrival.arrived()) != nullptr; }));
        settle();
        testing::XTyping after("three");
        ASSERT_TRUE(after.done());
        EXPECT_TRUE(eventually([&] { return place.text() == "one two three"; }, 3000))
            << "typed so far: " << place.text() << "; " << keysAt();
        settle();
        EXPECT_TRUE(place.hasKeys()) << keysAt();
        EXPECT_FALSE(arrived->isActiveWindow());
        if (auto* sheet = qobject_cast<QDialog*>(arrived)) {
            EXPECT_TRUE(QuietSheet::waitsForMember(*sheet));
            EXPECT_FALSE(sheet->frameGeometry().intersects(main->frameGeometry())) << "over its window";
            sheet->reject();
        } else {
            arrived->close();
        }
    }

    static std::string keysAt() {
        const QWidget* window = QApplication::activeWindow();
        return "the keys are with " + (window != nullptr ? window->objectName().toStdString() : "no window");
    }

    std::unique_ptr<testing::AnotherProgram> other;
};

TEST_F(UnderWindowManagerArrivals, WhatArrivesWhileTheMemberTypesLeavesEveryKeyWhereItWasTyped) {
    grace->rooms().join("Den");
    ASSERT_TRUE(eventually([&] { return grace->rooms().rooms().contains("den"); }));
    // Where the member types, and how they leave it after each arrival.
    struct Typing {
        const char* where;
        std::function<Place()> start;
        std::function<void()> leave;
    };
    QPointer<QWidget> window;
    const auto inOurs = [&](const char* kind, const char* value) {
        return [&, kind, value] {
            window = opened(kind, std::string(value));
            return inWindow(window);
        };
    };
    const Typing places[] = {
        {"in an IM", inOurs("im", "ada"), [&] { window->close(); }},
        {"in a room", inOurs("room", "den"), [&] { window->close(); }},
        {"in another program", [&] { return inAnotherProgram(); },
         [&] {
             other.reset();
             ASSERT_TRUE(testing::activateFromTheTaskbar(*main));
             ASSERT_TRUE(eventually([&] { return testing::hasKeys(main); })) << keysAt();
         }},
    };
    for (const Typing& typing : places) {
        SCOPED_TRACE(typing.where);
        for (const Arrival& arrival : arrivals()) {
            SCOPED_TRACE(arrival.what);
            typeThrough(typing.start(), arrival);
            typing.leave();
        }
    }
}

// Three links of two kinds handed in a burst mid-sentence: the typing all lands where it was typed, and
// the sheets come up afterwards one by one, beside the window, in the order the links were handed.
TEST_F(UnderWindowManagerArrivals, ABurstOfHandedLinksOfTwoKindsComesLaterInTheOrderHanded) {
    // The gallery sheet reads the process's locker, here on the test's settings.
    struct SharedLocker {
        explicit SharedLocker(UserDefaults& defaults) { LockerSync::useSharedDefaults(&defaults); }
        ~SharedLocker() { LockerSync::useSharedDefaults(nullptr); }
    } locker(*grace.defaults);
    // A share first and another after an add: neither takes the other's place, nor the add theirs.
    struct Handed {
        const char* link;
        bool gallery;
        const char* subject;
    };
    const Handed links[] = {{"velmorin://gallery/abcdefgh", true, "abcdefgh"},
                            {"velmorin://add/Moss", false, "Moss"},
                            {"velmorin://gallery/hgfedcba", true, "hgfedcba"}};
    const auto sheetFor = [this](const Handed& handed) -> QDialog* {
        QDialog* sheet = list().sheets().sheet();
        if (sheet == nullptr || !sheet->isVisible()) {
            return nullptr;
        }
        if (auto* gallery = qobject_cast<GallerySheet*>(sheet)) {
            return handed.gallery && gallery->share() == handed.subject ? gallery : nullptr;
        }
        auto* field = qobject_cast<AddBuddySheet*>(sheet) != nullptr
                          ? sheet->findChild<QLineEdit*>("buddyName")
                          : nullptr;
        return !handed.gallery && field != nullptr && field->text() == QLatin1String(handed.subject)
                   ? sheet
                   : nullptr;
    };
    const auto upNow = [this] {
        const QDialog* sheet = list().sheets().sheet();
        if (const auto* gallery = qobject_cast<const GallerySheet*>(sheet)) {
            return "the gallery share " + gallery->share();
        }
        return sheet != nullptr ? sheet->objectName().toStdString() : std::string("none");
    };
    QPointer<QWidget> window;
    struct Typing {
        const char* where;
        std::function<Place()> start;
        std::function<void()> leave;
    };
    const Typing places[] = {
        {"in an IM",
         [&] {
             window = opened("im", std::string("ada"));
             return inWindow(window);
         },
         [&] { window->close(); }},
        {"in another program", [&] { return inAnotherProgram(); }, [&] { other.reset(); }},
    };
    for (const Typing& typing : places) {
        SCOPED_TRACE(typing.where);
        const Place place = typing.start();
        testing::XTyping before("one two ");
        ASSERT_TRUE(eventually([&] { return !place.text().empty(); })) << keysAt();
        windows->open("main", std::nullopt, WindowOpening::bySession);
        for (const Handed& handed : links) {
            main->findChild<MainWindow*>()->openURL(QUrl(QString::fromLatin1(handed.link)));
        }
        ASSERT_TRUE(before.done());
        testing::XTyping after("three");
        ASSERT_TRUE(after.done());
        EXPECT_TRUE(eventually([&] { return place.text() == "one two three"; }, 3000))
            << "typed so far: " << place.text() << "; " << keysAt();
        for (const Handed& handed : links) {
            SCOPED_TRACE(handed.link);
            QDialog* sheet = nullptr;
            ASSERT_TRUE(eventually([&] { return (sheet = sheetFor(handed)) != nullptr; }))
                << "the sheet up: " << upNow();
            settle();
            EXPECT_TRUE(place.hasKeys()) << keysAt();
            EXPECT_FALSE(sheet->isActiveWindow());
            EXPECT_TRUE(QuietSheet::waitsForMember(*sheet));
            EXPECT_FALSE(sheet->frameGeometry().intersects(main->frameGeometry())) << "over its window";
            sheet->reject();
        }
        EXPECT_TRUE(grace->pendingLinks().empty());
        EXPECT_EQ(place.text(), "one two three");
        typing.leave();
    }
}

} // namespace
} // namespace velmorin
