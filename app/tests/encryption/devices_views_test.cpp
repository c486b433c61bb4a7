// The devices sheet and the new-device banner against a real session on the loopback server: the rows
// follow the server's device list, "Sign Off" reaches the server, and the banner's notice is cleared
// however it goes.
#include "app/buddylist/buddy_list_window.hpp"
#include "app/encryption/devices_sheet.hpp"
#include "app/encryption/new_device_banner.hpp"
#include "app/frame/window_registry.hpp"
#include "app/shell/session_models.hpp"
#include "app/tests/app_test_support.hpp"
#include "clientkit/outside/networks.hpp"
#include "clientkit/session/session_messages.hpp"
#include "testing/server/loopback_server.hpp"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace velmorin {
namespace {

using testing::child;
using testing::eventually;
using testing::LoopbackServer;

// Marked current, so its row reads "This computer" whatever client and platform it reports, and it
// gets no "Sign Off" button. Times are in milliseconds since 1970.
const Device here{.id = "here",
                  .client = "Velmorin",
                  .platform = "linux",
                  .since = 1'736'089'440'000,
                  .country = "DE",
                  .current = true};
// Both in the background and idle, and without a country.
const Device phone{.id = "phone",
                   .client = "Velmorin",
                   .platform = "iOS",
                   .since = 1'736'000'000'000,
                   .background = true,
                   .idle = true};
// Sent only for the pictures: a long name with markup in it shows how a row fits it and whether
// the tags stay text.
const Device odd{.id = "odd",
                 .client = "A very long client name that somebody's <b>own</b> build reports",
                 .platform = "Web",
                 .since = 1'735'000'000'000,
                 .country = "FR",
                 .idle = true};

// Each test starts with a client signed on to its own server. Lists go out from the server and
// come back through the client's account, from which the sheet and the banner work.
class DevicesViews : public testing::SessionFixture {
protected:
    static constexpr const char* member = "Ada";

    // The account has to exist before the client signs on with its name and password. Signing on
    // isn't done when signOn returns, so the wait keeps a test from sending devices too early.
    void SetUp() override {
        SessionFixture::SetUp();
        server.addAccount(member, "lovelace");
        client = makeClient();
        client->signOn({.host = "127.0.0.1", .port = server.port(), .name = member, .password = "lovelace"});
        ASSERT_TRUE(eventually([&] { return client->state() == ChatClient::State::signedOn; }));
    }

    // Returns once the account holds as many devices as were sent. Only the lengths are compared,
    // so a second list in the same test needs another length than the first, as 1 and then 3
    // below; otherwise the wait could end before the new list came.
    void sendDevices(const std::vector<Device>& list) {
        server.send(member, server::Devices{.list = list});
        ASSERT_TRUE(eventually([&] { return client->account().devices().size() == list.size(); }));
    }

    // Visibility is asked relative to the sheet, so labels in hidden rows are left out even while
    // they are still its children.
    static QStringList names(const QWidget& sheet) {
        QStringList out;
        for (const QLabel* label : sheet.findChildren<QLabel*>(QStringLiteral("deviceName"))) {
            if (label->isVisibleTo(&sheet)) {
                out << label->text();
            }
        }
        return out;
    }

    // Declared before the client, so it is destroyed after it.
    LoopbackServer server;
    std::unique_ptr<ChatClient> client;
};

TEST_F(DevicesViews, TheSheetListsTheDevicesAndSignOffOnlyAsksTheServer) {
    sendDevices({here});
    QWidget host;
    host.show();
    DevicesSheet sheet(client->account(), &host);
    sheet.open();
    EXPECT_EQ(names(sheet), QStringList{"This computer"});
    EXPECT_TRUE(sheet.findChildren<QPushButton*>(QStringLiteral("signOff")).isEmpty());
    EXPECT_GE(child<QWidget>(sheet, "deviceList")->height(), 160);
    EXPECT_EQ(sheet.width(), DevicesSheet::fixedWidth);

    sendDevices({here, phone, Device{.id = "bare"}});
    ASSERT_TRUE(eventually([&] { return names(sheet).size() == 3; }));
    EXPECT_EQ(names(sheet), (QStringList{"This computer", "Velmorin on iOS", "another device"}));
    const QList<QPushButton*> signOffs = sheet.findChildren<QPushButton*>(QStringLiteral("signOff"));
    ASSERT_EQ(signOffs.size(), 2);
    // The "Sign Off" buttons share one object name, so the search starts at the phone's own row,
    // named "device:" and the id.
    child<QPushButton>(*sheet.findChild<QWidget*>(QStringLiteral("device:phone")), "signOff")->click();
    ASSERT_TRUE(eventually([&] { return !server.receivedOf<client::SignOffDevice>().empty(); }));
    EXPECT_EQ(server.receivedOf<client::SignOffDevice>().front().device, "phone");
    // The list stays until the server sends it again.
    QTest::qWait(50);
    EXPECT_EQ(names(sheet).size(), 3);
    EXPECT_TRUE(sheet.isVisible());

    // Return acts as "Done".
    QTest::keyClick(&sheet, Qt::Key_Return);
    EXPECT_FALSE(sheet.isVisible());
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
}

class BannerOnTheList : public DevicesViews {
protected:
    // The notice is set only after the window is shown, so the banner has to appear in a list that
    // was built without it.
    void SetUp() override {
        DevicesViews::SetUp();
        windows = std::make_unique<WindowRegistry>(*client, *defaults);
        list = std::make_unique<BuddyListWindow>(SessionModels::buddyListWindow(*client), networks, *defaults,
                                                 *windows);
        list->resize(300, 520);
        list->show();
        client->account().setNewDeviceNotice(
            "Also signed on from Velmorin on iOS just now. If that wasn't you, sign it off and "
            "change your password.");
    }

    // The list window goes first because it was given a reference to the registry; both go before
    // the client they were built on.
    void TearDown() override {
        list.reset();
        windows.reset();
    }

    // Looked up anew on each call, so it gives null once the banner is gone instead of an old
    // pointer.
    NewDeviceBanner* banner() const { return list->findChild<NewDeviceBanner*>(); }

    Networks networks;
    std::unique_ptr<WindowRegistry> windows;
    std::unique_ptr<BuddyListWindow> list;
};

TEST_F(BannerOnTheList, TheCloseButtonClearsTheNoticeWithoutTheSheet) {
    ASSERT_NE(banner(), nullptr);
    EXPECT_TRUE(child<QLabel>(*banner(), "newDeviceText")->text().startsWith("Also signed on"));
    child<QToolButton>(*banner(), "closeBanner")->click();
    // The notice goes within the click; the banner itself may take until a later turn.
    EXPECT_FALSE(client->account().newDeviceNotice());
    ASSERT_TRUE(eventually([&] { return banner() == nullptr; }));
    EXPECT_EQ(list->window()->findChild<DevicesSheet*>(), nullptr);
}

TEST_F(BannerOnTheList, ReviewThenDoneClearsTheNotice) {
    sendDevices({here, phone});
    ASSERT_NE(banner(), nullptr);
    child<QPushButton>(*banner(), "review")->click();
    DevicesSheet* sheet = banner()->sheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // Opening the sheet is no answer yet: the notice stays until the sheet is closed.
    EXPECT_TRUE(client->account().newDeviceNotice().has_value());
    child<QPushButton>(*sheet, "done")->click();
    EXPECT_FALSE(client->account().newDeviceNotice());
    ASSERT_TRUE(eventually([&] { return banner() == nullptr; }));
}

TEST_F(BannerOnTheList, DismissingTheSheetAnyOtherWayClearsTheNoticeToo) {
    child<QPushButton>(*banner(), "review")->click();
    // Escape rejects the dialog where Return accepted it, so the notice must be cleared on either
    // result.
    QTest::keyClick(banner()->sheet(), Qt::Key_Escape);
    EXPECT_FALSE(client->account().newDeviceNotice());
}

TEST_F(BannerOnTheList, Pictures) {
    sendDevices({here, phone, odd});
    testing::saveScreenshots(*list, QStringLiteral("new-device-banner"));
    child<QPushButton>(*banner(), "review")->click();
    DevicesSheet* sheet = banner()->sheet();
    sheet->adjustSize();
    testing::saveScreenshots(*sheet, QStringLiteral("devices-sheet"));
    EXPECT_EQ(sheet->findChildren<QPushButton*>(QStringLiteral("signOff")).size(), 2);
    EXPECT_EQ(sheet->width(), DevicesSheet::fixedWidth);
}

} // namespace
} // namespace velmorin
