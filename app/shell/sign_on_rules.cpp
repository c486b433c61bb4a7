/*
 * Works out, from the typed fields, the connection's state, the last error and the server's code
 * request, whether the form can submit, what it says and what it sends. Nothing is kept between
 * calls. The code step, the saved-password check and the submission all read the server text
 * through endpoint(), so they agree on the host. asksForCode() likewise decides for the button,
 * the message and the submission alike. submission() doesn't repeat the checks of canSubmit(), so
 * a caller that needs them asks that first.
 */
#include "app/shell/sign_on_rules.hpp"

#include "protocol/unicode/unicode.hpp"
#include "protocol/wire/connection_constants.hpp"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <charconv>

namespace velmorin {
namespace {

bool equalIgnoringCase(std::string_view a, std::string_view b) {
    return unicode::lowercased(a) == unicode::lowercased(b);
}

// Only spaces and tabs count as blank, and an empty text is blank too.
bool blank(std::string_view text) {
    return text.find_first_not_of(" \t") == std::string_view::npos;
}

} // namespace

// With "host:6000" the result is "host" and 6000. "host", "host:" and "host:abc" come back whole
// with the default port.
SignOnRules::Endpoint SignOnRules::endpoint(std::string_view server) {
    const Endpoint whole{std::string(server), velmorinDefaultPort};
    const auto colon = server.rfind(':');
    if (colon == std::string_view::npos) {
        return whole;
    }
    const std::string_view rest = server.substr(colon + 1);
    if (rest.empty() || rest.find_first_not_of("0123456789") != std::string_view::npos) {
        return whole;
    }
    uint16_t port = 0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), port);
    // Digits alone can still overflow 16 bits: "host:70000" fails here and stays whole.
    if (error != std::errc() || end != rest.data() + rest.size()) {
        return whole;
    }
    return {std::string(server.substr(0, colon)), port};
}

int64_t SignOnRules::numericCount(std::string_view text) {
    int64_t count = 0;
    int32_t offset = 0;
    const auto length = static_cast<int32_t>(text.size());
    while (offset < length) {
        // U8_NEXT moves the offset past the whole sequence, so a digit of several bytes counts
        // once. Ill-formed bytes give a negative value, which must not reach the property look-up.
        UChar32 scalar = 0;
        U8_NEXT(text.data(), offset, length, scalar);
        if (scalar >= 0 && u_getIntPropertyValue(scalar, UCHAR_NUMERIC_TYPE) != U_NT_NONE) {
            ++count;
        }
    }
    return count;
}

// The request holds only for the name and host it was made for, in any letter case. Editing either
// to something else turns the code step off, and typing it back turns it on again. The port plays
// no part.
bool SignOnRules::asksForCode(const SignOnFields& fields, const std::optional<CodeRequest>& request) {
    return !fields.registering && request &&
           OutsideText::lowercasedKey(request->name) == unicode::lowercased(fields.name) &&
           equalIgnoringCase(request->host, endpoint(fields.server).host);
}

bool SignOnRules::canSubmit(const SignOnFields& fields, ChatClient::State state,
                            const std::optional<CodeRequest>& request) {
    if (fields.name.empty() || fields.password.empty() || state == ChatClient::State::connecting) {
        return false;
    }
    if (fields.registering && !fields.agreed) {
        return false;
    }
    // Other characters are allowed between the digits: "123 456" counts six and passes.
    return !asksForCode(fields, request) || numericCount(fields.code) == 6;
}

std::optional<std::string> SignOnRules::notYet(const SignOnFields& fields, ChatClient::State state,
                                               const std::optional<CodeRequest>& request) {
    // Past this point something is missing, and the branches below rely on it to name what.
    if (state == ChatClient::State::connecting || canSubmit(fields, state, request)) {
        return std::nullopt;
    }
    const bool noName = fields.name.empty();
    const bool noPassword = fields.password.empty();
    if (noName || noPassword) {
        if (fields.registering) {
            return noName && noPassword ? "Choose a screen name and a password to sign up."
                   : noName             ? "Choose a screen name to sign up."
                                        : "Choose a password to sign up.";
        }
        return noName && noPassword ? "Type your name or # and your password to sign on."
               : noName             ? "Type your name or # to sign on."
                                    : "Type your password to sign on.";
    }
    // With name and password filled in, only the tick can be missing here, since asksForCode() is
    // false while registering. When signing on, only the code is left.
    if (fields.registering) {
        return "Tick \u201CI'm old enough and agree to the house rules\u201D to sign up.";
    }
    return "Type all 6 digits of the code to sign on.";
}

std::string SignOnRules::buttonTitle(bool registering, ChatClient::State state) {
    if (state == ChatClient::State::connecting) {
        return "Connecting\u2026";
    }
    return registering ? "Sign Up" : "Sign On";
}

// The first match wins: the form's own error, then the last one, then the code step, then the two
// notes on the saved password. Those two show only when signing on with an empty password, so
// typing one hides them.
std::optional<SignOnRules::Message> SignOnRules::message(const SignOnFields& fields,
                                                         const std::optional<Sentence>& lastError,
                                                         const std::optional<CodeRequest>& request) {
    if (fields.localError) {
        return Message{Sentence::words(*fields.localError)};
    }
    if (lastError) {
        return Message{*lastError};
    }
    if (asksForCode(fields, request)) {
        if (request->wrong) {
            // The server's words go in as an outside piece, with the default error tone.
            return Message{Sentence::outside(request->message)};
        }
        return Message{Sentence::words(codeHint), Message::Tone::hint};
    }
    if (fields.keyringFailure && fields.password.empty() && !fields.registering) {
        return Message{Sentence::of(keyringFailureText, {*fields.keyringFailure})};
    }
    if (fields.savedPasswordClearedFor && fields.password.empty() && !fields.registering) {
        return Message{Sentence::of(passwordClearedHint, {*fields.savedPasswordClearedFor}),
                       Message::Tone::hint};
    }
    return std::nullopt;
}

SignOnRules::PasswordOnServerEdit SignOnRules::passwordOnServerEdit(const SignOnFields& fields) {
    // Only the host is compared, so changing just the port or the letter case keeps the filled-in
    // password. Without a saved host, an empty field asks for a look-up and a typed password
    // stays.
    if (fields.savedPasswordHost) {
        return unicode::caseInsensitiveEqual(*fields.savedPasswordHost, endpoint(fields.server).host)
                   ? PasswordOnServerEdit::keep
                   : PasswordOnServerEdit::clearSaved;
    }
    return fields.password.empty() ? PasswordOnServerEdit::lookUp : PasswordOnServerEdit::keep;
}

std::variant<ChatClient::SignOnDetails, std::string>
SignOnRules::submission(const SignOnFields& fields, const std::optional<CodeRequest>& request) {
    // Checked only here: canSubmit() lets differing passwords through, so the button works and the
    // mismatch shows after the press.
    if (fields.registering && fields.password != fields.confirm) {
        return std::string(mismatchText);
    }
    const Endpoint server = endpoint(fields.server);
    ChatClient::SignOnDetails details{
        .host = server.host,
        .port = server.port,
        .name = fields.name,
        .password = fields.password,
        .mode = fields.registering ? ChatClient::Mode::registration : ChatClient::Mode::signOn,
        .agreed = fields.registering && fields.agreed,
        .savePassword = fields.savePassword,
        .encrypted = fields.encrypted,
    };
    // Without a pick the account keeps the avatar it has.
    if (fields.registering || fields.pickedAvatar) {
        details.avatar = fields.avatar;
    }
    // An invite of nothing but spaces and tabs is left unset; any other is sent as typed.
    if (fields.registering && !blank(fields.invite)) {
        details.invite = fields.invite;
    }
    // A code left in the field from another name or host is not sent.
    if (asksForCode(fields, request)) {
        details.code = fields.code;
    }
    return details;
}

std::string SignOnRules::shownAvatar(std::string_view avatar) {
    return unicode::graphemePrefix(avatar, 1);
}

} // namespace velmorin
