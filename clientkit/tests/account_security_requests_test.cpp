// The account's security requests against the loopback server: codes as typed, which answers each
// request keeps, and what a confirmed change does to the credentials, the keyring and the settings.
#include "clientkit/tests/refusal_text.hpp"
#include "clientkit/tests/request_fixture.hpp"
#include "clientkit/tests/session_environment.hpp"

#include <QDateTime>

#include <algorithm>

namespace velmorin {
namespace {

using namespace std::chrono_literals;
using testing::RequestTest;

// Keychain entries are filed under account and host. The device token is kept under both the name
// and the number, so tests that expect it forgotten must look under both.
constexpr const char* nameAccount = "ada@127.0.0.1";
constexpr const char* numberAccount = "1001@127.0.0.1";
constexpr const char* lost = "Lost the connection to the server.";

// Adds to the shared fixture a server that offers sign-in codes, a second sign-on that saves the
// password, and a way to see what the next reconnect presents.
class AccountRequestTest : public RequestTest {
protected:
    AccountRequestTest() : RequestTest(testing::LoopbackServer::Options::withCapabilities({"twoFactor"})) {}

    // Signs on again with the password saved, presenting the remembered-device token of both accounts.
    void signOnSavingThePassword(const std::string& password = "lovelace") {
        // The tokens must be in the keychain before signing on, since the sign-on reads them; the
        // last check of this helper confirms that one was presented.
        Keychain::saveDeviceToken("token", nameAccount);
        Keychain::saveDeviceToken("token", numberAccount);
        // The sign-on needs the server's own replies, so the stall is lifted for it and put back
        // afterwards, leaving the tests to answer their requests themselves.
        server.setStalled(false);
        client->signOn({.host = "127.0.0.1",
                        .port = server.port(),
                        .name = member,
                        .password = password,
                        .savePassword = true});
        ASSERT_TRUE(testing::eventually([&] { return client->state() == ChatClient::State::signedOn; }));
        server.setStalled(true);
        // The number must agree with numberAccount, or the later checks under that key would look
        // at an entry the session never touches.
        ASSERT_EQ(client->account().accountNumber(), 1001);
        ASSERT_EQ(Keychain::password(nameAccount), password);
        ASSERT_EQ(server.receivedOf<client::SignOn>().back().deviceToken, "token");
    }

    // What the session signs on with at its next reconnect.
    client::SignOn reconnect() {
        // Counted before the drop, because earlier sign-ons stay in the server's list: with one
        // there already, the reconnect is number two.
        const std::size_t before = server.receivedOf<client::SignOn>().size();
        server.dropConnections();
        // EXPECT and not ASSERT, since a fatal assertion returns without a value and cannot be
        // used in a function that returns one.
        EXPECT_TRUE(testing::eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
        // The retry hangs on the fixture's timers, so it happens only when they are moved on, and
        // only after the session has begun to wait in the reconnecting state.
        timers.advance(1s);
        return sent<client::SignOn>(before + 1).first;
    }
};

using AccountRequestWithoutTwoFactorTest = RequestTest;

// Sends each typed code through the six requests that take one and compares the messages that
// arrive. No request is answered here, so the callbacks stay empty.
TEST_F(AccountRequestTest, CodesLoseTheirBlanksAndAnOptionalOneThatEndsEmptyStaysOut) {
    struct Case {
        std::optional<std::string> typed;
        std::optional<std::string> optionalCode; // as changePassword and the like send it
        std::string requiredCode;                // as confirmTwoFactor and turnOffTwoFactor send it
    };
    // Only blanks at the two ends go: the space inside "123 456" stays. Wide and no-break spaces
    // count as blanks, but a newline does not and travels with the code. A code of blanks alone
    // becomes absent where it is optional and an empty string where it is required.
    const Case cases[] = {
        {" 123 456\t", "123 456", "123 456"},
        {"\u3000123456\u00A0", "123456", "123456"},
        {"123456\n", "123456\n", "123456\n"},
        {" \t\u2003", std::nullopt, ""},
        {"", std::nullopt, ""},
        {std::nullopt, std::nullopt, ""},
    };
    std::size_t n = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.typed.value_or("(none)"));
        // Each round sends one message of each type, so the nth of a type belongs to the nth case.
        ++n;
        client->account().changePassword("old", "new", test.typed, {});
        client->account().makeRecoveryCode("pw", test.typed, [](const auto&) {});
        client->account().makeClassicPassword("pw", test.typed, {});
        client->account().deleteAccount("pw", test.typed, {});
        // These two take a plain string, so a case without a code is passed as an empty one and
        // still goes out.
        client->account().confirmTwoFactor(test.typed.value_or(""), {});
        client->account().turnOffTwoFactor("pw", test.typed.value_or(""), {});
        EXPECT_EQ(
            sent<client::ChangePassword>(n).first,
            (client::ChangePassword{.password = "old", .newPassword = "new", .code = test.optionalCode}));
        EXPECT_EQ(sent<client::MakeRecoveryCode>(n).first,
                  (client::MakeRecoveryCode{.password = "pw", .code = test.optionalCode}));
        EXPECT_EQ(sent<client::MakeClassicPassword>(n).first,
                  (client::MakeClassicPassword{.password = "pw", .code = test.optionalCode}));
        EXPECT_EQ(sent<client::DeleteAccount>(n).first,
                  (client::DeleteAccount{.password = "pw", .code = test.optionalCode}));
        EXPECT_EQ(sent<client::ConfirmTwoFactor>(n).first.code, test.requiredCode);
        EXPECT_EQ(sent<client::TurnOffTwoFactor>(n).first,
                  (client::TurnOffTwoFactor{.password = "pw", .code = test.requiredCode}));
        // Passwords travel exactly as typed.
        client->account().startTwoFactor(" pw ", [](const auto&) {});
        EXPECT_EQ(sent<client::StartTwoFactor>(n).first.password, " pw ");
    }
    // Every one of them is a request.
    EXPECT_TRUE(sent<client::ChangePassword>().second);
    // The second half of the pair is the tag that ties an answer to its request; a message sent
    // without one leaves it empty.
    EXPECT_TRUE(sent<client::MakeRecoveryCode>().second);
    EXPECT_TRUE(sent<client::MakeClassicPassword>().second);
    EXPECT_TRUE(sent<client::DeleteAccount>().second);
    EXPECT_TRUE(sent<client::ConfirmTwoFactor>().second);
    EXPECT_TRUE(sent<client::TurnOffTwoFactor>().second);
    EXPECT_TRUE(sent<client::StartTwoFactor>().second);
}

// Takes one session through a refusal, an answer of the wrong kind and a confirmation, then reads
// the password from the next sign-on.
TEST_F(AccountRequestTest, AConfirmedPasswordChangeIsWhatTheNextReconnectUses) {
    // The qualified name is needed: inside its own initialiser, a plain answers would mean the
    // variable being declared.
    auto answers = RequestTest::answers();
    client->account().changePassword("lovelace", "babbage", std::nullopt, recorder(answers));
    // A refusal changes nothing.
    answer(server::Error{.message = "That isn't your password."}, tagOf<client::ChangePassword>());
    EXPECT_EQ(*answers, std::vector<std::optional<std::string>>{"That isn't your password."});
    // The refusal went to the waiting caller, so it must not also appear as the session's error.
    EXPECT_FALSE(client->lastError());

    // Only `ok` confirms it; anything else is for the dispatcher, and fails the request with the
    // session's sentence, the password unchanged.
    client->account().changePassword("lovelace", "babbage", std::nullopt, recorder(answers));
    answer(server::TwoFactor{.on = true}, tagOf<client::ChangePassword>(2));
    ASSERT_EQ(answers->size(), 2U);
    EXPECT_EQ(answers->back(), ChatClient::unreadableAnswerText);
    // The same answer did two things: it failed the password request, and the dispatcher still
    // stored the sign-in code state it carried.
    EXPECT_TRUE(client->account().twoFactor());
    client->account().changePassword("lovelace", "babbage", std::nullopt, recorder(answers));
    answer(server::Ok{}, tagOf<client::ChangePassword>(3));
    EXPECT_EQ(answers->back(), std::nullopt);
    // The password was not saved at sign-on, so it is not saved now.
    EXPECT_FALSE(Keychain::password(nameAccount));

    // Nothing is in the keychain, so the new password can only come from what the session holds in
    // memory.
    EXPECT_EQ(reconnect().password, "babbage");
}

// Here the password was saved at sign-on, so the keychain entry has to follow the change, but not
// before the server confirms it.
TEST_F(AccountRequestTest, AConfirmedPasswordChangeReplacesASavedPassword) {
    signOnSavingThePassword();
    auto answers = RequestTest::answers();
    client->account().changePassword("lovelace", "babbage", "123456", recorder(answers));
    answer(server::Error{.message = "Wrong code."}, tagOf<client::ChangePassword>());
    // Replacing the entry before the ok would leave a wrong password saved after a refusal like
    // this one.
    EXPECT_EQ(Keychain::password(nameAccount), "lovelace");
    client->account().changePassword("lovelace", "babbage", "123456", recorder(answers));
    answer(server::Ok{}, tagOf<client::ChangePassword>(2));
    EXPECT_EQ(*answers, (std::vector<std::optional<std::string>>{"Wrong code.", std::nullopt}));
    EXPECT_EQ(Keychain::password(nameAccount), "babbage");
    // The remembered device is untouched.
    EXPECT_EQ(Keychain::deviceToken(nameAccount), "token");
    const client::SignOn again = reconnect();
    // Both come from this one sign-on: the password is the new one, while the device token is the
    // one stored before the change.
    EXPECT_EQ(again.password, "babbage");
    EXPECT_EQ(again.deviceToken, "token");
}

TEST_F(AccountRequestTest, ARenameEndsOnTheServersRenameWhichTheDispatcherStillApplies) {
    auto answers = RequestTest::answers();
    // Two renames are open at once and the second is answered first, so the answers have to be
    // matched by tag and not by order.
    client->account().changeScreenName("  Ada Byron\t", recorder(answers));
    client->account().changeScreenName(" \u00A0", recorder(answers));
    EXPECT_EQ(sent<client::Rename>(1).first.name, "Ada Byron");
    // A blank name still goes: the server's refusal says what is wrong with it.
    EXPECT_EQ(sent<client::Rename>(2).first.name, "");
    answer(server::Error{.message = "Names need a letter."}, tagOf<client::Rename>(2));
    EXPECT_EQ(answers->back(), "Names need a letter.");
    EXPECT_FALSE(client->lastError());

    // A plain ok confirms a password change but not a rename, which needs the Renamed answer with
    // the new name in it.
    answer(server::Ok{}, tagOf<client::Rename>(1));
    ASSERT_EQ(answers->size(), 2U);
    EXPECT_EQ(answers->back(), ChatClient::unreadableAnswerText);
    client->account().changeScreenName("Ada Byron", recorder(answers));
    answer(server::Renamed{.number = 1001, .from = "Ada", .to = "Ada Byron"}, tagOf<client::Rename>(3));
    EXPECT_EQ(answers->back(), std::nullopt);
    // The caller hearing success is not enough: the dispatcher must also have applied the answer
    // to the session's own name.
    EXPECT_EQ(client->account().screenName(), "Ada Byron");
}

TEST_F(AccountRequestTest, ARecoveryCodeGoesToTheCallerAlone) {
    // The callback gets either the code or a problem, and std::get throws if the other one is
    // held, so a wrong outcome fails the test.
    std::vector<std::variant<std::string, Account::RecoveryProblem>> answers;
    const auto done = [&](const std::variant<std::string, Account::RecoveryProblem>& answer) {
        answers.push_back(answer);
    };
    client->account().makeRecoveryCode("pw", std::nullopt, done);
    answer(server::Ok{}, tagOf<client::MakeRecoveryCode>());
    // An answer of another case ends the request with the session's sentence.
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(std::get<Account::RecoveryProblem>(answers[0]).text.sent(), ChatClient::unreadableAnswerText);
    // Emptied so that the code lands at index 0 and the later refusal at index 1.
    answers.clear();
    client->account().makeRecoveryCode("pw", std::nullopt, done);
    answer(server::RecoveryCode{.code = "ABCD-EFGH"}, tagOf<client::MakeRecoveryCode>(2));
    ASSERT_EQ(answers.size(), 1U);
    EXPECT_EQ(std::get<std::string>(answers[0]), "ABCD-EFGH");
    // Taken by the request: the dispatcher's own showing of a code never happened.
    EXPECT_FALSE(client->account().recoveryCodeToShow());

    client->account().makeRecoveryCode("pw", std::nullopt, done);
    answer(server::Error{.message = "Wrong password."}, tagOf<client::MakeRecoveryCode>(3));
    ASSERT_EQ(answers.size(), 2U);
    EXPECT_EQ(std::get<Account::RecoveryProblem>(answers[1]).text.sent(), "Wrong password.");
    EXPECT_FALSE(client->lastError());
}

// Checks the stored date three ways: its unit, its effect on the server's next reminder, and its
// absence while the account number is unknown.
TEST_F(AccountRequestTest, DismissingTheReminderStoresWhenInSecondsOnceTheNumberIsKnown) {
    // The number is part of the key, so a dismissal by one member does not silence the reminder
    // for another using the same settings.
    const std::string key = Account::recoveryNudgeKey(1001);
    EXPECT_EQ(key, "recovery.nudgeDismissed.1001");
    client->account().setRecoveryNeeded(true);
    const double before = static_cast<double>(QDateTime::currentSecsSinceEpoch());
    client->account().dismissRecoveryNudge();
    EXPECT_FALSE(client->account().recoveryNeeded());
    const auto stored = defaults->number(key);
    ASSERT_TRUE(stored);
    // The window allows for rounding and a slow run, yet is narrow enough to tell units apart: a
    // value in milliseconds would be about a thousand times too large.
    EXPECT_GE(*stored, before - 1);
    EXPECT_LE(*stored, before + 60);
    // The server's next reminder within the month is not shown: the date reads back as it was meant.
    server.send(member, server::RecoveryNeeded{});
    // The reminder must have been handled before the check, which would otherwise pass merely
    // because the message had not arrived yet.
    roundTrip();
    EXPECT_FALSE(client->account().recoveryNeeded());

    // Before any welcome there is no number to file it under: the reminder hides, nothing is stored.
    auto fresh = UserDefaults::inMemory();
    ChatClient unwelcomed(testing::sessionEnvironment(*fresh, timers));
    unwelcomed.account().setRecoveryNeeded(true);
    unwelcomed.account().dismissRecoveryNudge();
    EXPECT_FALSE(unwelcomed.account().recoveryNeeded());
    // An unknown number must not be filed as 0 either, so that key is checked along with the real
    // one.
    EXPECT_FALSE(fresh->contains(Account::recoveryNudgeKey(0)));
    EXPECT_FALSE(fresh->contains(key));
}

// Loading and revoking have no callback, so their answers, refusals included, go to the
// dispatcher. Making a password has one, and its refusal stays with the caller.
TEST_F(AccountRequestTest, ClassicPasswordAnswersReachTheDispatcher) {
    client->account().getClassicPassword();
    answer(server::ClassicPassword{.made = 5000, .oscarPort = 5190}, tagOf<client::GetClassicPassword>());
    ASSERT_TRUE(client->account().classicPassword());
    EXPECT_EQ(client->account().classicPassword()->oscarPort, 5190);

    // Even a refusal is the dispatcher's to show.
    client->account().revokeClassicPassword();
    answer(server::Error{.message = "Try later."}, tagOf<client::RevokeClassicPassword>());
    EXPECT_EQ(client->lastError(), "Try later.");
    // Cleared by hand, or the check after the next refusal would find this older error.
    client->setLastError(std::nullopt);

    auto answers = RequestTest::answers();
    client->account().makeClassicPassword("lovelace", std::nullopt, recorder(answers));
    answer(server::Error{.message = "Wrong password."}, tagOf<client::MakeClassicPassword>());
    EXPECT_EQ(answers->back(), "Wrong password.");
    EXPECT_FALSE(client->lastError());
    client->account().makeClassicPassword("lovelace", std::nullopt, recorder(answers));
    answer(server::ClassicPassword{.made = 6000, .password = "classic-1"},
           tagOf<client::MakeClassicPassword>(2));
    EXPECT_EQ(answers->back(), std::nullopt);
    // On success the answer goes both ways: the caller hears there was no refusal, and the session
    // keeps the new password to show.
    EXPECT_EQ(client->account().classicPassword()->password, "classic-1");
    EXPECT_EQ(answers->size(), 2U);
}

// A refused deletion must leave everything as it was; a confirmed one clears the password, both
// device tokens and the remembered name.
TEST_F(AccountRequestTest, ADeletedAccountForgetsItsSecretsSignsOffAndSaysWhy) {
    signOnSavingThePassword();
    // Written in capitals on purpose: the remembered name has to be recognised as this member's
    // whatever its case.
    defaults->set("screenName", "ADA");
    auto answers = RequestTest::answers();
    client->account().deleteAccount("lovelace", std::nullopt, recorder(answers));
    answer(server::Error{.message = "Wrong password."}, tagOf<client::DeleteAccount>());
    EXPECT_EQ(answers->back(), "Wrong password.");
    EXPECT_EQ(Keychain::password(nameAccount), "lovelace");
    EXPECT_EQ(client->state(), ChatClient::State::signedOn);

    std::optional<std::string> errorAtDone;
    // Starts as signed on, so the later check for signed off can pass only if the callback ran and
    // recorded it.
    ChatClient::State stateAtDone = ChatClient::State::signedOn;
    client->account().deleteAccount("lovelace", std::nullopt, [&](const testing::RefusalText& error) {
        answers->push_back(error);
        // State and error are recorded inside the callback because their order matters: by the
        // time the caller hears of success, the session is already signed off with its message
        // set.
        errorAtDone = client->lastError();
        stateAtDone = client->state();
    });
    // This answer ends the session, so the test sends it directly and polls for the callback.
    server.send(member, server::Ok{}, tagOf<client::DeleteAccount>(2));
    ASSERT_TRUE(testing::eventually([&] { return answers->size() == 2; }));
    EXPECT_EQ(answers->back(), std::nullopt);
    EXPECT_EQ(errorAtDone, "Your account has been deleted.");
    EXPECT_EQ(stateAtDone, ChatClient::State::signedOff);
    EXPECT_EQ(client->lastError(), "Your account has been deleted.");
    EXPECT_FALSE(Keychain::password(nameAccount));
    EXPECT_FALSE(Keychain::deviceToken(nameAccount));
    EXPECT_FALSE(Keychain::deviceToken(numberAccount));
    EXPECT_FALSE(defaults->contains("screenName"));
}

// The remembered name is cleared only when it is the deleted member's own. Passing an empty
// callback also shows that the sign-off does not depend on anyone listening.
TEST_F(AccountRequestTest, ADeletedAccountLeavesTheRememberedNameOfAnotherMember) {
    defaults->set("screenName", "Bea");
    client->account().deleteAccount("lovelace", std::nullopt, {});
    server.send(member, server::Ok{}, tagOf<client::DeleteAccount>());
    ASSERT_TRUE(testing::eventually([&] { return client->state() == ChatClient::State::signedOff; }));
    EXPECT_EQ(defaults->string("screenName"), "Bea");
    EXPECT_EQ(client->lastError(), "Your account has been deleted.");
}

// Starting hands a secret and a link to the caller; only confirming with a code turns the feature
// on. Each step is tried with a refusal as well as a success.
TEST_F(AccountRequestTest, TurningSignInCodesOnTakesTwoStepsAndTheDispatcherKeepsTheState) {
    std::vector<Answer<TwoFactorSetup>> setups;
    const auto onSetup = [&](const Answer<TwoFactorSetup>& setup) { setups.push_back(setup); };
    client->account().startTwoFactor("lovelace", onSetup);
    answer(server::Ok{}, tagOf<client::StartTwoFactor>());
    // An answer of another case ends the request with the session's sentence.
    ASSERT_EQ(setups.size(), 1U);
    EXPECT_EQ(setups[0], Answer<TwoFactorSetup>(Refusal{Sentence::words(ChatClient::unreadableAnswerText)}));
    setups.clear();
    client->account().startTwoFactor("lovelace", onSetup);
    answer(server::TwoFactorSetup{.secret = "JBSWY3DP", .link = "otpauth://totp/x"},
           tagOf<client::StartTwoFactor>(2));
    ASSERT_EQ(setups.size(), 1U);
    EXPECT_EQ(setups[0],
              Answer<TwoFactorSetup>(TwoFactorSetup{.secret = "JBSWY3DP", .link = "otpauth://totp/x"}));
    client->account().startTwoFactor("wrong", onSetup);
    answer(server::Error{.message = "Wrong password."}, tagOf<client::StartTwoFactor>(3));
    // The list was emptied after the first answer, so it now holds the setup and this refusal.
    ASSERT_EQ(setups.size(), 2U);
    EXPECT_EQ(setups[1], Answer<TwoFactorSetup>(Refusal::said("Wrong password.")));

    auto answers = RequestTest::answers();
    client->account().confirmTwoFactor("000000", recorder(answers));
    answer(server::Error{.message = "Wrong code."}, tagOf<client::ConfirmTwoFactor>());
    EXPECT_EQ(answers->back(), "Wrong code.");
    // Still unset after a successful start and a wrong code: neither of them may make the session
    // believe that codes are on.
    EXPECT_FALSE(client->account().twoFactor());
    client->account().confirmTwoFactor("123456", recorder(answers));
    answer(server::TwoFactor{.on = true}, tagOf<client::ConfirmTwoFactor>(2));
    EXPECT_EQ(answers->back(), std::nullopt);
    // The one TwoFactor answer both ends the request with success and gives the dispatcher the
    // state to keep.
    ASSERT_TRUE(client->account().twoFactor());
    EXPECT_TRUE(client->account().twoFactor()->on);
    EXPECT_FALSE(client->lastError());
}

// Once sign-in codes are off the remembered-device token has no use, so it is dropped under both
// accounts, but not on a refusal.
TEST_F(AccountRequestTest, TurningSignInCodesOffForgetsThisDevicesToken) {
    signOnSavingThePassword();
    auto answers = RequestTest::answers();
    client->account().turnOffTwoFactor("lovelace", "123456", recorder(answers));
    answer(server::Error{.message = "Wrong code."}, tagOf<client::TurnOffTwoFactor>());
    EXPECT_EQ(answers->back(), "Wrong code.");
    EXPECT_EQ(Keychain::deviceToken(nameAccount), "token");

    client->account().turnOffTwoFactor("lovelace", "123456", recorder(answers));
    answer(server::TwoFactor{.on = false}, tagOf<client::TurnOffTwoFactor>(2));
    EXPECT_EQ(answers->back(), std::nullopt);
    // Off is stored as a known state, which differs from the empty value before the server has
    // said anything.
    EXPECT_EQ(client->account().twoFactor(), (TwoFactorInfo{.on = false}));
    EXPECT_FALSE(Keychain::deviceToken(nameAccount));
    EXPECT_FALSE(Keychain::deviceToken(numberAccount));
    // The saved password stays, and the next sign-on presents no token.
    EXPECT_EQ(Keychain::password(nameAccount), "lovelace");
    // Reconnecting shows that the token is gone from the session as well, and not only from the
    // keychain.
    const client::SignOn again = reconnect();
    EXPECT_FALSE(again.deviceToken);
    EXPECT_EQ(again.password, "lovelace");
}

// Nobody waits for these three, so they carry no tag and take no callback.
TEST_F(AccountRequestTest, DeviceMessagesGoUntagged) {
    client->account().loadTwoFactor();
    client->account().forgetDevice("device-1");
    client->account().signOffDevice(Device{.id = "session-9", .client = "Velmorin"});
    EXPECT_FALSE(sent<client::GetTwoFactor>().second);
    const auto [forget, forgetTag] = sent<client::ForgetDevice>();
    EXPECT_EQ(forget.id, "device-1");
    EXPECT_FALSE(forgetTag);
    const auto [signOff, signOffTag] = sent<client::SignOffDevice>();
    // The message names the device by its id alone; the client name given above is not what the
    // server goes by.
    EXPECT_EQ(signOff.device, "session-9");
    EXPECT_FALSE(signOffTag);
}

TEST_F(AccountRequestWithoutTwoFactorTest, SignInCodeMessagesWaitForAServerThatHasThem) {
    client->account().loadTwoFactor();
    client->account().forgetDevice("device-1");
    client->account().signOffDevice(Device{.id = "session-9"});
    // Signing off a device does not depend on the twoFactor capability, so it goes out while the
    // other two calls send nothing.
    EXPECT_EQ(count<client::SignOffDevice>(), 1U);
    EXPECT_TRUE(server.receivedOf<client::GetTwoFactor>().empty());
    EXPECT_TRUE(server.receivedOf<client::ForgetDevice>().empty());
}

// Opens eight different requests and cuts the connection, then asks again while there is none. In
// both rounds each caller must hear one refusal, neither none nor two.
TEST_F(AccountRequestTest, EveryWaitingCallerHearsOnceThatTheAnswerCannotCome) {
    std::vector<std::string> heard;
    const auto refusal = [&](const char* what) {
        // The label is captured by value because the returned callback outlives the call that made
        // it; a reference to the parameter would dangle.
        return [&heard, what](const testing::RefusalText& error) {
            heard.push_back(std::string(what) + ": " + error.value_or("(none)"));
        };
    };
    const auto requestAll = [&] {
        client->account().changePassword("a", "b", std::nullopt, refusal("password"));
        client->account().changeScreenName("Bea", refusal("rename"));
        client->account().makeRecoveryCode(
            "a", std::nullopt, [&](const std::variant<std::string, Account::RecoveryProblem>& answer) {
                // A code arriving here in place of a problem would make std::get throw, so only a
                // refusal can be recorded.
                heard.push_back("recovery: " + std::get<Account::RecoveryProblem>(answer).text.sent());
            });
        client->account().makeClassicPassword("a", std::nullopt, refusal("classic"));
        client->account().deleteAccount("a", std::nullopt, refusal("delete"));
        client->account().startTwoFactor("a", [&](const Answer<TwoFactorSetup>& setup) {
            heard.push_back(std::string("setup: ") +
                            (refusalOf(setup) ? refusalOf(setup)->sent() : "(none)"));
        });
        client->account().confirmTwoFactor("1", refusal("confirm"));
        client->account().turnOffTwoFactor("a", "1", refusal("off"));
    };
    const std::vector<std::string> expected{"password: " + std::string(lost), "rename: " + std::string(lost),
                                            "recovery: " + std::string(lost), "classic: " + std::string(lost),
                                            "delete: " + std::string(lost),   "setup: " + std::string(lost),
                                            "confirm: " + std::string(lost),  "off: " + std::string(lost)};

    requestAll();
    // This request is made last, so once it has arrived the other seven are out too and the drop
    // catches all eight waiting.
    sent<client::TurnOffTwoFactor>();
    server.dropConnections();
    ASSERT_TRUE(testing::eventually([&] { return heard.size() == expected.size(); }));
    // The order in which the callers hear is not part of the promise, so both lists are sorted
    // before they are compared.
    auto sorted = [](std::vector<std::string> texts) {
        std::sort(texts.begin(), texts.end());
        return texts;
    };
    EXPECT_EQ(sorted(heard), sorted(expected));

    // Asked without a connection, each hears the same at once, and nothing goes out.
    ASSERT_TRUE(testing::eventually([&] { return client->state() == ChatClient::State::reconnecting; }));
    heard.clear();
    requestAll();
    ASSERT_TRUE(testing::eventually([&] { return heard.size() == expected.size(); }));
    // Reaching the expected count does not rule out a repeat, so a short wait gives a second call
    // time to show up.
    QTest::qWait(50);
    EXPECT_EQ(sorted(heard), sorted(expected));
    // The one that arrived is from the first round.
    EXPECT_EQ(server.receivedOf<client::ChangePassword>().size(), 1U);
    // The refused deletion did not sign the session off; it is still waiting for a timer that this
    // test does not move.
    EXPECT_EQ(client->state(), ChatClient::State::reconnecting);
}

} // namespace
} // namespace velmorin
