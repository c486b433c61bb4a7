// Two members' sessions, one with a second device, chatting end to end through the loopback server's
// relay with real encryption clients over temp-folder vaults: live and kept messages both ways, the
// history key asked for, approved and restored from a phrase, and the session-side mends against the
// relay's hostile hooks.
#include "clientkit/session/im_rules.hpp"
#include "clientkit/tests/e2e_session/two_sessions_fixture.hpp"
#include "protocol/records/outside_bytes.hpp"

namespace velmorin::testing {
namespace {

TEST_F(TwoSessionsTest, TwoMembersAndASecondDeviceChatEncryptedLiveAndKeptAndTheServerSeesNoText) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    auto ada2 = device("Ada", "lovelace");

    ada->session->sendIM("Grace", "first secret from ada", {});
    ASSERT_TRUE(eventually([&] { return grace->line("ada", "first secret from ada") != nullptr; }));
    const ChatLine* received = grace->line("ada", "first secret from ada");
    EXPECT_TRUE(received->encrypted);
    EXPECT_FALSE(received->arrivedOffline);
    ASSERT_TRUE(eventually([&] { return ada2->line("grace", "first secret from ada") != nullptr; }));
    EXPECT_EQ(ada2->line("grace", "first secret from ada")->from, "Ada");
    ASSERT_TRUE(eventually([&] {
        const ChatLine* sent = ada->line("grace", "first secret from ada");
        return sent != nullptr && sent->encrypted &&
               sent->delivery.state() == ChatLineDelivery::State::delivered;
    }));
    // The lock asks again when it shows, which also learns the number behind the name.
    const int64_t generation = ada->encryption().e2eGeneration();
    ada->encryption().checkE2E("Grace");
    grace->encryption().checkE2E("Ada");
    ASSERT_TRUE(eventually([&] { return ada->encryption().e2eGeneration() > generation; }));
    settle(*grace);
    EXPECT_EQ(ada->encryption().e2eStatus("Grace"), E2EStatus::encrypted);
    EXPECT_TRUE(ada->encryption().safetyNumber("Grace"));

    grace->session->sendIM("Ada", "second secret from grace", {});
    ASSERT_TRUE(eventually([&] {
        return ada->line("grace", "second secret from grace") != nullptr &&
               ada2->line("grace", "second secret from grace") != nullptr;
    }));
    EXPECT_TRUE(ada2->line("grace", "second secret from grace")->encrypted);
    EXPECT_EQ(grace->encryption().safetyNumber("Ada"), ada->encryption().safetyNumber("Grace"));

    // Kept for a device that is away, and shown as arrived offline when it is back.
    ada2->session->signOff();
    grace->session->sendIM("Ada", "third secret while away", {});
    ASSERT_TRUE(eventually([&] { return ada->line("grace", "third secret while away") != nullptr; }));
    signOn(*ada2);
    ASSERT_TRUE(eventually([&] { return ada2->line("grace", "third secret while away") != nullptr; }));
    EXPECT_TRUE(ada2->line("grace", "third secret while away")->arrivedOffline);

    EXPECT_TRUE(server.receivedOf<client::Im>().empty());
    EXPECT_EQ(wire().find("secret"), std::string::npos);
}

// Another account's first message under the name of someone Ada talks to turns the conversation to it;
// the lock's key lookup that follows (as a window opened by that message makes) names the one who holds
// the name, and must not turn the conversation back, or a reply would go by name to the member the
// warning is about. The reply is refused with both numbers: for a buddy by the number the server lists,
// for a name that isn't one by the account the sealed send's key lookup comes back for.
class AnotherAccountUnderTheName : public TwoSessionsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(AnotherAccountUnderTheName, LeavesTheConversationWithThatAccountAndARefusedReplyNamingBothNumbers) {
    const bool buddy = GetParam();
    if (buddy) {
        server.account("Ada")->buddies = {"Grace"};
    }
    server.addAccount("Mallory", "mallory");
    auto grace = device("Grace", "hopper");
    auto ada = device("Ada", "lovelace");
    const int64_t real = number("Grace");
    const int64_t other = number("Mallory");
    if (buddy) {
        ASSERT_TRUE(eventually([&] { return ada->session->buddyList().buddies().contains("grace"); }));
    } else {
        server.send("Ada", server::Im{.from = "Grace", .text = "hello", .id = "m-real", .fromNumber = real});
        ASSERT_TRUE(eventually([&] { return ada->line("grace", "hello") != nullptr; }));
    }
    ASSERT_EQ(ada->session->buddyList().number("grace"), real);

    server.send("Ada",
                server::Im{.from = "Grace", .text = "first contact", .id = "m-other", .fromNumber = other});
    ASSERT_TRUE(eventually([&] { return ada->line("grace", "first contact") != nullptr; }));
    ASSERT_EQ(ada->session->buddyList().number("grace"), other);
    const int64_t generation = ada->encryption().e2eGeneration();
    ada->encryption().checkE2E("Grace");
    ASSERT_TRUE(eventually([&] { return ada->encryption().e2eGeneration() > generation; }));
    EXPECT_EQ(ada->session->buddyList().number("grace"), other);

    ada->session->sendIM("Grace", "who is this?", {});
    const auto refused = [&] {
        const ChatLine* line = ada->line("grace", "who is this?");
        return line != nullptr && line->delivery.state() == ChatLineDelivery::State::failed;
    };
    ASSERT_TRUE(eventually(refused));
    settle(*ada);
    EXPECT_EQ(ada->line("grace", "who is this?")->delivery.reason().sent(),
              IMRules::otherHolderReason(other, real));
    EXPECT_TRUE(server.receivedOf<client::EncryptedIM>().empty());
    EXPECT_TRUE(server.receivedOf<client::Im>().empty());
}

INSTANTIATE_TEST_SUITE_P(TwoSessionsTest, AnotherAccountUnderTheName, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("OfABuddy")
                                               : std::string("OfANameThatIsNoBuddy");
                         });

TEST_F(TwoSessionsTest, AChangedDeviceListIsSealedAgainAndADowngradeFailsOnceThenGoesPlain) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");

    server.e2e().answerNext<client::EncryptedIM>(
        server::Error{.message = "changed", .code = ErrorCode::e2eDevicesChanged});
    ada->session->sendIM("Grace", "after a retry", {});
    ASSERT_TRUE(eventually([&] { return grace->line("ada", "after a retry") != nullptr; }));
    EXPECT_EQ(server.receivedOf<client::EncryptedIM>().size(), 2U);

    // The server now lists no device for Grace, who was talked to encrypted just before.
    server.e2e().tamperKeys = [&](server::Keys& keys) {
        if (keys.number == number("Grace")) {
            keys.devices.clear();
        }
    };
    server.send("Ada", server::E2eDevicesChanged{.name = "Grace", .number = number("Grace")});
    settle(*ada);
    EXPECT_EQ(ada->encryption().e2eStatus("Grace"), E2EStatus::unknown);
    ada->session->sendIM("Grace", "not in the clear", {});
    ASSERT_TRUE(eventually([&] {
        const ChatLine* line = ada->line("grace", "not in the clear");
        return line != nullptr && line->delivery.state() == ChatLineDelivery::State::failed;
    }));
    EXPECT_EQ(ada->line("grace", "not in the clear")->delivery.reason().sent(), E2EClient::downgradeText);

    ada->session->sendIM("Grace", "in the clear on purpose", {});
    ASSERT_TRUE(eventually([&] { return grace->line("ada", "in the clear on purpose") != nullptr; }));
    EXPECT_FALSE(grace->line("ada", "in the clear on purpose")->encrypted);
    ASSERT_EQ(server.receivedOf<client::Im>().size(), 1U);
    EXPECT_EQ(server.receivedOf<client::Im>()[0].text, "in the clear on purpose");
}

TEST_F(TwoSessionsTest, TheHistoryKeyIsAskedForApprovedRestoredAndASyncedCopyReplacesAFailureNote) {
    auto ada = device("Ada", "lovelace");
    EXPECT_EQ(ada->encryption().historyState(), E2EHistoryState::ready);
    ada->encryption().setSyncsHistory(true);
    ASSERT_TRUE(eventually([&] { return ada->encryption().syncsHistory(); }));
    auto grace = device("Grace", "hopper");

    // A second device waits, asks, and is offered to the first for approval.
    auto ada2 = device("Ada", "lovelace");
    const std::string second = newestDevice("Ada");
    EXPECT_EQ(ada2->encryption().historyState(), E2EHistoryState::waiting);
    ASSERT_TRUE(eventually([&] { return ada->encryption().devicesToApprove().contains(second); }));
    EXPECT_EQ(ada->encryption().devicesToApprove().valueOr(second, ""), E2EPublish::ownDeviceName);
    ada->encryption().approveDevice(second);
    EXPECT_TRUE(ada->encryption().devicesToApprove().empty());
    ASSERT_TRUE(eventually([&] { return ada2->encryption().historyState() == E2EHistoryState::ready; }));

    // A copy spoilt on its way to the second device leaves a note there; the first device's history,
    // synced up and down, puts the message in its place.
    server.e2e().tamperDeliveryTo = [&](const std::string& device, E2EMessage& copy) {
        if (device == second) {
            copy.body = utf8Of(copy.body).substr(0, copy.body.size() / 2);
        }
    };
    grace->session->sendIM("Ada", "spoilt on the way", {});
    ASSERT_TRUE(eventually([&] { return ada->line("grace", "spoilt on the way") != nullptr; }));
    ASSERT_TRUE(eventually([&] {
        return ada2->line("grace", "A message from Grace couldn't be decrypted on this device.") != nullptr;
    }));
    server.e2e().tamperDeliveryTo = {};
    bool uploaded = false;
    ada->encryption().syncHistoryNow([&] { uploaded = true; });
    ASSERT_TRUE(eventually([&] { return uploaded; }));
    // The next pass of the second device (the periodic timing is the scripted tests').
    ada2->encryption().syncHistoryNow();
    ASSERT_TRUE(eventually([&] { return ada2->line("grace", "spoilt on the way") != nullptr; }));
    EXPECT_EQ(ada2->line("grace", "A message from Grace couldn't be decrypted on this device."), nullptr);
    EXPECT_TRUE(ada2->line("grace", "spoilt on the way")->encrypted);

    // A phrase made on the first device restores the key on a fresh one.
    ada->encryption().makeBackupPhrase();
    ASSERT_TRUE(eventually([&] { return ada->encryption().backupPhrase().has_value(); }));
    const std::string phrase = *ada->encryption().backupPhrase();
    auto ada3 = device("Ada", "lovelace");
    EXPECT_EQ(ada3->encryption().historyState(), E2EHistoryState::waiting);
    std::optional<bool> restored;
    ada3->encryption().restoreHistory(phrase, [&](bool ok) { restored = ok; });
    ASSERT_TRUE(eventually([&] { return restored.has_value(); }));
    EXPECT_TRUE(*restored);
    EXPECT_EQ(ada3->encryption().historyState(), E2EHistoryState::ready);

    const std::string everything = wire();
    EXPECT_EQ(everything.find("spoilt on the way"), std::string::npos);
    std::istringstream words(phrase);
    const std::vector<std::string> list{std::istream_iterator<std::string>(words), {}};
    ASSERT_EQ(list.size(), 15U);
    for (std::size_t i = 0; i + 1 < list.size(); ++i) {
        EXPECT_EQ(everything.find(list[i] + " " + list[i + 1]), std::string::npos);
    }
}

TEST_F(TwoSessionsTest, ADeviceTheServerListsForTheAccountIsNotedOnEveryOwnDeviceBeforeItGivesTheKey) {
    auto ada = device("Ada", "lovelace");
    ada->encryption().makeBackupPhrase();
    ASSERT_TRUE(eventually([&] { return ada->encryption().backupPhrase().has_value(); }));
    const std::string phrase = *ada->encryption().backupPhrase();
    // A new device of the member's, waiting for the history key.
    auto ada2 = device("Ada", "lovelace");
    const std::string second = newestDevice("Ada");
    ASSERT_EQ(ada2->encryption().historyState(), E2EHistoryState::waiting);
    ASSERT_TRUE(eventually([&] { return ada->encryption().devicesToApprove().contains(second); }));
    ada->session->account().setNewDeviceNotice(std::nullopt);

    // The server holds the password and the backup: it lists a device of its own for the account,
    // which takes a key and offers it to the waiting device. Nothing the waiting device is given tells
    // the two apart; what the member can have is word of the device on every device of theirs.
    auto theirs = device("Ada", "lovelace");
    std::optional<bool> restored;
    theirs->encryption().restoreHistory(phrase, [&](bool ok) { restored = ok; });
    ASSERT_TRUE(eventually([&] { return restored == true; }));
    const std::string expected = Encryption::ownDeviceAddedText(E2EPublish::ownDeviceName);
    for (Device* own : {ada.get(), ada2.get()}) {
        ASSERT_TRUE(eventually([&] { return own->session->account().newDeviceNotice() == expected; }))
            << own->session->account().newDeviceNotice().value_or("no notice");
    }
    EXPECT_EQ(ada2->encryption().historyState(), E2EHistoryState::waiting) << "still waiting while noted";

    theirs->encryption().approveDevice(second);
    ASSERT_TRUE(eventually([&] { return ada2->encryption().historyState() == E2EHistoryState::ready; }));
    EXPECT_EQ(ada2->encryption().historyKeyFrom(), E2EPublish::ownDeviceName);
}

TEST_F(TwoSessionsTest, ADeviceTheServerAddsWithoutSayingSoIsNotedAtSignOnAndBeforeItIsOfferedTheKey) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    ada->encryption().makeBackupPhrase();
    ASSERT_TRUE(eventually([&] { return ada->encryption().backupPhrase().has_value(); }));
    const std::string phrase = *ada->encryption().backupPhrase();
    // The own listing is cached on the first device, and the server stops announcing new devices.
    ada->session->sendIM("Grace", "while alone", {});
    ASSERT_TRUE(eventually([&] { return grace->line("ada", "while alone") != nullptr; }));
    server.e2e().announcesNewDevices = false;
    const std::string expected = Encryption::ownDeviceAddedText(E2EPublish::ownDeviceName);

    // Added while the first device is away, by a device whose one message (its request for the key) the
    // server drops: only the listing looked up at the next sign-on can tell of it.
    ada->session->signOff();
    server.e2e().answerNext<client::EncryptedIM>(std::nullopt);
    auto restored = device("Ada", "lovelace");
    std::optional<bool> ok;
    restored->encryption().restoreHistory(phrase, [&](bool done) { ok = done; });
    ASSERT_TRUE(eventually([&] { return ok == true; }));
    signOn(*ada);
    ASSERT_TRUE(eventually([&] { return ada->session->account().newDeviceNotice() == expected; }))
        << ada->session->account().newDeviceNotice().value_or("no notice");

    // Added while it is signed on: the device's request for the key comes with the notice.
    ada->session->account().setNewDeviceNotice(std::nullopt);
    auto waiting = device("Ada", "lovelace");
    const std::string third = newestDevice("Ada");
    ASSERT_TRUE(eventually([&] { return ada->encryption().devicesToApprove().contains(third); }));
    EXPECT_EQ(ada->session->account().newDeviceNotice(), expected);
}

TEST_F(TwoSessionsTest, ANotificationOpensAMessageKeptForAnAwayDeviceWithThatDevicesToken) {
    auto ada = device("Ada", "lovelace");
    auto grace = device("Grace", "hopper");
    const std::string adaDevice = newestDevice("Ada");
    const std::string token = server.e2e().device(number("Ada"), adaDevice)->fetchToken;
    ada->session->signOff();
    grace->session->sendIM("Ada", "read from a notification", {});
    ASSERT_TRUE(eventually([&] {
        return std::any_of(server.e2e().kept.begin(), server.e2e().kept.end(),
                           [&](const LoopbackE2E::Kept& kept) { return kept.device == adaDevice; });
    }));
    const auto kept = std::find_if(server.e2e().kept.begin(), server.e2e().kept.end(),
                                   [&](const LoopbackE2E::Kept& one) { return one.device == adaDevice; });
    const E2EMessage message = kept->message;

    const auto notification = [&](const QString& url, const QVariant& account, const std::string& device) {
        return QVariantMap{{"e2e", QVariantMap{{"url", url},
                                               {"account", account},
                                               {"device", QString::fromStdString(device)},
                                               {"id", QString::fromStdString(message.id)},
                                               {"extra", 1}}}};
    };
    struct Fetched {
        std::string url;
        std::string type;
        std::string body;
    };
    std::vector<Fetched> fetched;
    std::string reply = encodeRecord(message).dump();
    const E2ENotification::Fetch fetch = [&](const QNetworkRequest& request, const QByteArray& body,
                                             std::function<void(std::optional<QByteArray>)> done) {
        fetched.push_back({request.url().toString().toStdString(),
                           request.header(QNetworkRequest::ContentTypeHeader).toString().toStdString(),
                           body.toStdString()});
        done(QByteArray::fromStdString(reply));
    };
    const auto opened = [&](const QVariantMap& userInfo,
                            E2ENotification::PlainLoopback plain = E2ENotification::PlainLoopback::allowed) {
        std::optional<std::optional<E2EReceived>> result;
        E2ENotification::open(
            userInfo, ada->vault(), [&](std::optional<E2EReceived> got) { result = got; }, fetch, plain);
        EXPECT_TRUE(eventually([&] { return result.has_value(); }));
        return result.value_or(std::nullopt);
    };
    const QVariant account = QVariant::fromValue<qlonglong>(number("Ada"));

    // Refused before anything is fetched: the token goes only to the account's own server.
    struct Refusal {
        const char* what;
        QVariantMap userInfo;
    };
    const Refusal refusals[] = {
        {"http to another host", notification("http://chat.example.com/fetch", account, adaDevice)},
        {"https to a host other than the account's",
         notification("https://elsewhere.example/fetch", account, adaDevice)},
        {"the account as text",
         notification("https://127.0.0.1/fetch", QString::number(number("Ada")), adaDevice)},
        {"an account never recorded", notification("https://127.0.0.1/fetch", QVariant(99999), adaDevice)},
        {"another device", notification("https://127.0.0.1/fetch", account, "SOME-OTHER-DEVICE")},
        {"no e2e entry", QVariantMap{{"aps", 1}}},
        {"a file address on the loopback host", notification("file://127.0.0.1/fetch", account, adaDevice)},
        {"another loopback name than the recorded host",
         notification("https://localhost/fetch", account, adaDevice)},
        {"ftp to the account's host", notification("ftp://127.0.0.1/fetch", account, adaDevice)},
    };
    for (const Refusal& row : refusals) {
        EXPECT_FALSE(opened(row.userInfo)) << row.what;
    }
    // Outside tests, plain http never carries the token, not even to the loopback host.
    EXPECT_FALSE(opened(notification("http://127.0.0.1:8443/fetch", account, adaDevice),
                        E2ENotification::PlainLoopback::refused));
    EXPECT_TRUE(fetched.empty());

    // A reply for another message opens nothing.
    reply = encodeRecord(E2EMessage{.id = "someone-else"}).dump();
    EXPECT_FALSE(opened(notification("http://127.0.0.1:8443/fetch", account, adaDevice)));
    reply = encodeRecord(message).dump();

    const auto received =
        opened(notification("http://127.0.0.1:8443/fetch", QVariant(double(number("Ada"))), adaDevice));
    ASSERT_TRUE(received);
    EXPECT_EQ(received->text, "read from a notification");
    ASSERT_EQ(fetched.size(), 2U);
    EXPECT_EQ(fetched[1].url, "http://127.0.0.1:8443/fetch");
    EXPECT_EQ(fetched[1].type, "application/x-www-form-urlencoded");
    EXPECT_EQ(fetched[1].body, "account=" + std::to_string(number("Ada")) + "&device=" + adaDevice +
                                   "&id=" + E2ENotification::formBody({{"v", message.id}}).substr(2) +
                                   "&token=" + E2ENotification::formBody({{"v", token}}).substr(2));

    // Opened once, it is kept: the next notification for it fetches nothing, and the session shows it.
    EXPECT_TRUE(opened(notification("https://127.0.0.1/fetch", account, adaDevice)));
    EXPECT_EQ(fetched.size(), 2U);
    signOn(*ada);
    ASSERT_TRUE(eventually([&] { return ada->line("grace", "read from a notification") != nullptr; }));
}

TEST(E2ENotificationForm, FieldsGoInNameOrderAndOnlyUnreservedCharactersStayRaw) {
    EXPECT_EQ(E2ENotification::formBody(
                  {{"token", "a b/c+d=e"}, {"id", "x-y.z_w~"}, {"device", "Ünïcødé9"}, {"account", "12"}}),
              "account=12&device=Ünïcødé9&id=x-y.z_w~&token=a%20b%2Fc%2Bd%3De");
    EXPECT_EQ(E2ENotification::formBody({{"id", "\xF0\x9F\x98\x80&?"}}), "id=%F0%9F%98%80%26%3F");
    EXPECT_EQ(E2ENotification::formBody({{"id", "\xFF\xFE"}, {"token", "t"}}), "id=&token=t");
}

} // namespace
} // namespace velmorin::testing
