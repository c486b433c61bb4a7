#pragma once
// The sign-on form's rules, without a widget: where the server text points, when the button works,
// what it says, which message shows, when the code step is on and what a submit sends.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/session/chat_client.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velmorin {

// What the member has typed and chosen.
struct SignOnFields {
    bool registering = false;
    std::string name;
    std::string password;
    std::string confirm;
    std::string invite;
    std::string code;
    std::string server;
    std::string avatar;
    bool pickedAvatar = false;
    bool agreed = false;
    bool savePassword = true;
    bool encrypted = true;
    std::optional<std::string> localError;
    // The host whose password the keyring filled in; none once the member types one.
    std::optional<std::string> savedPasswordHost;
    // The host whose saved password was cleared when the server was changed to another.
    std::optional<std::string> savedPasswordClearedFor;
    // Why the keyring couldn't give the saved password for the name and server typed: until the member
    // types one, the form says so and what to do.
    std::optional<std::string> keyringFailure;
};

struct SignOnRules {
    struct Endpoint {
        std::string host;
        uint16_t port = 0;
        bool operator==(const Endpoint&) const = default;
    };
    // Splits at the last ":" only when a decimal port up to 65535 follows; else the whole text and 5190.
    static Endpoint endpoint(std::string_view server);

    // Characters with a Unicode numeric value; everything else is not counted.
    static int64_t numericCount(std::string_view text);
    static bool asksForCode(const SignOnFields& fields, const std::optional<CodeRequest>& request);
    static bool canSubmit(const SignOnFields& fields, ChatClient::State state,
                          const std::optional<CodeRequest>& request);
    // Why the button is grey, in the form's own words, beside it: what is still to be filled in or
    // ticked. None while it works, or while connecting (its title says so).
    static std::optional<std::string> notYet(const SignOnFields& fields, ChatClient::State state,
                                             const std::optional<CodeRequest>& request);
    static std::string buttonTitle(bool registering, ChatClient::State state);
    // While it connects, what it sent is what a question from the server (a certificate to trust) is
    // about: its fields take no typing until the answer.
    static bool fieldsTakeTyping(ChatClient::State state) { return state != ChatClient::State::connecting; }
    // The avatar the form shows large: the last server's is whatever it sent, and only its first
    // character (an emoji, as a rule) is an avatar's size.
    static std::string shownAvatar(std::string_view avatar);

    // The form's own words, or the server's: a sign-on failure may name what the server sent, an outside
    // piece that can't reach the words around it.
    struct Message {
        Sentence text;
        enum class Tone { error, hint } tone = Tone::error;
        bool operator==(const Message&) const = default;
    };
    static std::optional<Message> message(const SignOnFields& fields,
                                          const std::optional<Sentence>& lastError,
                                          const std::optional<CodeRequest>& request);

    static constexpr std::string_view mismatchText = "Those passwords don't match.";
    static constexpr std::string_view codeHint =
        "Enter the code from your authenticator app or password manager.";
    static constexpr std::string_view keyringFailureText =
        "Velmorin couldn't read your saved password (%1). Type your password to sign on.";
    static constexpr std::string_view passwordClearedHint =
        "The password saved for %1 goes only to that server, so it was cleared.";

    // What editing the Server field does to the password. A password the keyring filled in is tied to
    // its server: it is cleared for another host (and the form says so), never sent there. A password
    // the member typed is theirs to send and is kept.
    enum class PasswordOnServerEdit { keep, clearSaved, lookUp };
    static PasswordOnServerEdit passwordOnServerEdit(const SignOnFields& fields);

    // The sign-on to ask for, or the form's own error when it cannot be asked.
    static std::variant<ChatClient::SignOnDetails, std::string>
    submission(const SignOnFields& fields, const std::optional<CodeRequest>& request);
};

} // namespace velmorin
