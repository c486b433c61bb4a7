// The sign-on form's rules: the server text, the button, the message line and what a submit sends.
#include "app/shell/sign_on_rules.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using State = ChatClient::State;

// The text is split only when what follows the last colon is a port: digits alone, and small
// enough. "chat.example:65535" splits, but 99999 is too large and "+80" has a sign, so these stay
// whole as the host with the default port 5190. Nothing is trimmed: " spaced :12" keeps both
// spaces in its host.
TEST(SignOnRules, EndpointSplitsOnlyAtALastColonFollowedByAPort) {
    const struct {
        std::string server;
        std::string host;
        uint16_t port;
    } cases[] = {
        {"chat.example", "chat.example", 5190},
        {"chat.example:6000", "chat.example", 6000},
        {"chat.example:", "chat.example:", 5190},
        {"chat.example:99999", "chat.example:99999", 5190},
        {"chat.example:65535", "chat.example", 65535},
        {"chat.example:abc", "chat.example:abc", 5190},
        {"chat.example:+80", "chat.example:+80", 5190},
        {"[::1]:7000", "[::1]", 7000},
        {"::1", ":", 1},
        {" spaced :12", " spaced ", 12},
        {"", "", 5190},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SignOnRules::endpoint(c.server), (SignOnRules::Endpoint{c.host, c.port})) << c.server;
    }
}

// Characters are counted, not their values: the fraction one half and the Roman numeral twelve are
// one each, so "12", those two and "56" make 6. Spaces, letters and dashes are passed over, which
// lets a member type a code in groups.
TEST(SignOnRules, CodeCountsUnicodeNumericCharactersOnly) {
    EXPECT_EQ(SignOnRules::numericCount("123 456"), 6);
    EXPECT_EQ(SignOnRules::numericCount("\uFF11\uFF12\uFF13456"), 6); // full-width digits
    EXPECT_EQ(SignOnRules::numericCount("12\u00BD\u216B56"), 6);      // a fraction and a Roman numeral
    EXPECT_EQ(SignOnRules::numericCount("abc-12"), 2);
}

// The base that the tests change: a complete sign-on form, not registering and with no avatar
// picked, though one is set. The server has capitals and a port so that comparisons with a
// request's host have something to ignore.
SignOnFields filled() {
    SignOnFields fields;
    fields.name = "Ada";
    fields.password = "lovelace";
    fields.server = "Chat.Example:6000";
    fields.avatar = "\U0001F47E";
    return fields;
}

// The request names whom and which host the code is for. Its message is set even when wrong is
// false, so a test can tell that the flag decides whether it is shown.
CodeRequest codeFor(std::string name, std::string host, bool wrong = false) {
    return CodeRequest{.name = std::move(name),
                       .host = std::move(host),
                       .message = "That code didn't work.",
                       .wrong = wrong};
}

// The button's rule in its order, and what the form says beside a grey button: what comes first in the
// rule is said first, always while it is grey (but connecting, which its title says), never while it works.
TEST(SignOnRules, ButtonIsEnabledByTheRulesInOrderAndSaysWhyNot) {
    // This matches the filled form although the case differs and the form's server has a port.
    const auto request = std::optional(codeFor("ada", "chat.example"));
    const struct {
        const char* what;
        // A row states only how it differs from the filled form. Names and passwords are tested
        // for being empty, not blank, so a name of two spaces passes. A code needs exactly six
        // numeric characters: five and seven are both refused, and "123 456" is accepted.
        std::function<void(SignOnFields&)> change;
        State state;
        // A request counts only if it fits the form. The last row's is for another host, so the
        // empty code doesn't hold the button back.
        std::optional<CodeRequest> request;
        bool enabled;
        // No text is expected in two cases: the button works, or the form is connecting, even when
        // a field is also empty.
        std::optional<std::string> said;
    } cases[] = {
        {"filled in", [](SignOnFields&) {}, State::signedOff, std::nullopt, true, std::nullopt},
        {"nothing typed", [](SignOnFields& f) { f.name.clear(), f.password.clear(); }, State::signedOff,
         std::nullopt, false, "Type your name or # and your password to sign on."},
        {"empty name", [](SignOnFields& f) { f.name.clear(); }, State::signedOff, std::nullopt, false,
         "Type your name or # to sign on."},
        {"name of spaces", [](SignOnFields& f) { f.name = "  "; }, State::signedOff, std::nullopt, true,
         std::nullopt},
        {"empty password", [](SignOnFields& f) { f.password.clear(); }, State::signedOff, std::nullopt, false,
         "Type your password to sign on."},
        {"connecting", [](SignOnFields&) {}, State::connecting, std::nullopt, false, std::nullopt},
        {"connecting without a password", [](SignOnFields& f) { f.password.clear(); }, State::connecting,
         std::nullopt, false, std::nullopt},
        {"registering, nothing typed",
         [](SignOnFields& f) { f.registering = true, f.name.clear(), f.password.clear(); }, State::signedOff,
         std::nullopt, false, "Choose a screen name and a password to sign up."},
        {"registering without a name", [](SignOnFields& f) { f.registering = true, f.name.clear(); },
         State::signedOff, std::nullopt, false, "Choose a screen name to sign up."},
        {"registering without a password", [](SignOnFields& f) { f.registering = true, f.password.clear(); },
         State::signedOff, std::nullopt, false, "Choose a password to sign up."},
        {"registering unagreed", [](SignOnFields& f) { f.registering = true; }, State::signedOff,
         std::nullopt, false, "Tick \u201CI'm old enough and agree to the house rules\u201D to sign up."},
        {"registering agreed", [](SignOnFields& f) { f.registering = f.agreed = true; }, State::signedOff,
         std::nullopt, true, std::nullopt},
        {"code of five", [](SignOnFields& f) { f.code = "12345"; }, State::signedOff, request, false,
         "Type all 6 digits of the code to sign on."},
        {"code of six", [](SignOnFields& f) { f.code = "123456"; }, State::signedOff, request, true,
         std::nullopt},
        {"code in groups", [](SignOnFields& f) { f.code = "123 456"; }, State::signedOff, request, true,
         std::nullopt},
        {"code of seven", [](SignOnFields& f) { f.code = "1234567"; }, State::signedOff, request, false,
         "Type all 6 digits of the code to sign on."},
        {"request for another host", [](SignOnFields& f) { f.code.clear(); }, State::signedOff,
         codeFor("ada", "other.example"), true, std::nullopt},
    };
    for (const auto& c : cases) {
        // Each row starts from a fresh form, so one row's change can't reach the next.
        SignOnFields fields = filled();
        c.change(fields);
        // Both rules get the same input because they have to agree: a condition added to one
        // without the other would leave a grey button unexplained, or a reason beside one that
        // works.
        EXPECT_EQ(SignOnRules::canSubmit(fields, c.state, c.request), c.enabled) << c.what;
        EXPECT_EQ(SignOnRules::notYet(fields, c.state, c.request), c.said) << c.what;
    }
}

TEST(SignOnRules, CodeStepFollowsTheRequestsNameAndHostInAnyCase) {
    SignOnFields fields = filled();
    EXPECT_TRUE(SignOnRules::asksForCode(fields, codeFor("ADA", "CHAT.example")));
    // The form's server is split before it is compared, leaving "Chat.Example", so a request whose
    // host still holds ":6000" doesn't match.
    EXPECT_FALSE(SignOnRules::asksForCode(fields, codeFor("ada", "chat.example:6000")));
    EXPECT_FALSE(SignOnRules::asksForCode(fields, codeFor("bob", "chat.example")));
    // Registering switches the code step off, even for the request that matched at the start.
    fields.registering = true;
    EXPECT_FALSE(SignOnRules::asksForCode(fields, codeFor("ada", "chat.example")));
}

TEST(SignOnRules, ButtonTitles) {
    EXPECT_EQ(SignOnRules::buttonTitle(false, State::signedOff), "Sign On");
    EXPECT_EQ(SignOnRules::buttonTitle(true, State::signedOff), "Sign Up");
    // Connecting comes before the choice between signing on and signing up.
    EXPECT_EQ(SignOnRules::buttonTitle(true, State::connecting), "Connecting\u2026");
}

// The order is built up from the bottom: the hint for a code, then the wrong code's message, then
// a failure from the session, then the form's own error. Each check keeps the lower ones in place,
// so it shows that the new one wins over them.
TEST(SignOnRules, MessageLineTakesTheFirstThatApplies) {
    using Tone = SignOnRules::Message::Tone;
    SignOnFields fields = filled();
    const auto request = std::optional(codeFor("ada", "chat.example"));
    const auto wrong = std::optional(codeFor("ada", "chat.example", true));
    EXPECT_EQ(SignOnRules::message(fields, std::nullopt, std::nullopt), std::nullopt);
    // A request that isn't wrong yet brings the hint, the one message here with the hint tone; the
    // others are compared with the default tone.
    EXPECT_EQ(SignOnRules::message(fields, std::nullopt, request),
              (SignOnRules::Message{Sentence::words(SignOnRules::codeHint), Tone::hint}));
    // The server's words stand as outside text; a failure that names what the server sent keeps it a
    // piece of its own among the client's words.
    EXPECT_EQ(SignOnRules::message(fields, std::nullopt, wrong),
              (SignOnRules::Message{Sentence::outside("That code didn't work.")}));
    // The name holds a direction change, and only the name is outside text. If the whole were one
    // piece, the client's own words after it could be turned along with it.
    const Sentence refused = Sentence::outside("Ev\u202Eil") + " didn't accept your buddy request.";
    EXPECT_EQ(SignOnRules::message(fields, refused, wrong),
              (SignOnRules::Message{Sentence::outside("Ev\u202Eil") + " didn't accept your buddy request."}));
    // The local error is set while the failure and the wrong code are still passed in, and it has
    // to win over both.
    fields.localError = "Those passwords don't match.";
    EXPECT_EQ(SignOnRules::message(fields, refused, wrong),
              (SignOnRules::Message{Sentence::words(*fields.localError)}));

    // A keyring that couldn't give the saved password says so until the member types one.
    SignOnFields unread = filled();
    // The filled form has a password, which would silence the keyring's message, so it is cleared
    // first.
    unread.password.clear();
    unread.keyringFailure = "The keyring is locked.";
    EXPECT_EQ(
        SignOnRules::message(unread, std::nullopt, std::nullopt),
        (SignOnRules::Message{Sentence::of(SignOnRules::keyringFailureText, {"The keyring is locked."})}));
    // The failure is still set in the form; the typed password alone takes the message away.
    unread.password = "typed";
    EXPECT_EQ(SignOnRules::message(unread, std::nullopt, std::nullopt), std::nullopt);
}

// The result holds either the details to send or the text of an error. std::get throws when it is
// the other one, so asking for the details also checks that the form was accepted.
TEST(SignOnRules, SubmissionSendsWhatTheFormHolds) {
    SignOnFields fields = filled();
    auto details = std::get<ChatClient::SignOnDetails>(SignOnRules::submission(fields, std::nullopt));
    // The host is sent in the case it was typed in, although a code request is matched to it in
    // any case.
    EXPECT_EQ(details.host, "Chat.Example");
    EXPECT_EQ(details.port, 6000);
    EXPECT_EQ(details.avatar, std::nullopt) << "an avatar only when picked";
    EXPECT_EQ(details.mode, ChatClient::Mode::signOn);
    EXPECT_FALSE(details.agreed);
    EXPECT_EQ(details.code, std::nullopt);

    // All three are set on a form that isn't registering: the picked avatar and the code must go
    // out, while the agreement must be left behind.
    fields.pickedAvatar = true;
    fields.code = " 123456 ";
    fields.agreed = true;
    details =
        std::get<ChatClient::SignOnDetails>(SignOnRules::submission(fields, codeFor("ada", "chat.example")));
    EXPECT_EQ(details.avatar, "\U0001F47E");
    EXPECT_EQ(details.code, " 123456 ") << "the session trims the code";
    EXPECT_FALSE(details.agreed) << "agreement only counts when registering";

    // The form is filled anew so that no picked avatar or code is carried over. The avatar
    // expected below can then come only from registering.
    fields = filled();
    fields.registering = fields.agreed = true;
    // This has to equal the password, or the submission would give the mismatch text instead of
    // details.
    fields.confirm = "lovelace";
    // Blanks and a tab count as no invite. The later one, with real characters, is sent just as
    // typed, its outer spaces included.
    fields.invite = " \t ";
    details = std::get<ChatClient::SignOnDetails>(SignOnRules::submission(fields, std::nullopt));
    EXPECT_EQ(details.mode, ChatClient::Mode::registration);
    EXPECT_EQ(details.avatar, "\U0001F47E") << "registering always sends the avatar";
    EXPECT_EQ(details.invite, std::nullopt);
    EXPECT_TRUE(details.agreed);
    fields.invite = " VELM-AAAA-BBBB ";
    details = std::get<ChatClient::SignOnDetails>(SignOnRules::submission(fields, std::nullopt));
    EXPECT_EQ(details.invite, " VELM-AAAA-BBBB ");

    // The passwords are compared with their case: "Lovelace" isn't "lovelace", so the error text
    // comes back in place of the details.
    fields.confirm = "Lovelace";
    EXPECT_EQ(std::get<std::string>(SignOnRules::submission(fields, std::nullopt)),
              SignOnRules::mismatchText);
}

} // namespace
} // namespace velmorin
