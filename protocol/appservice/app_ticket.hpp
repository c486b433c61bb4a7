#pragma once
// App tickets as signed tokens. The server signs the claims with its Ed25519 key; an app service checks
// a token with the matching public key and learns, for a short time, which member opened its page.
//
// A token is the claims' JSON in base64, a ".", and the signature in base64. Both parts use only
// letters, digits, "+", "/" and "=", so the token survives being appended unescaped after "#ticket="
// in a link. The signature covers a fixed context text and the first part, so a signature the key makes
// for anything else is never a valid ticket.
#include "crypto/sign/ed25519.hpp"
#include "protocol/appservice/ticket_claims.hpp"
#include "protocol/appservice/ticket_replay_guard.hpp"

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmorin {

// Why a token was not accepted. The sentence never repeats the token or the claims.
class TicketRefused : public std::runtime_error {
public:
    enum class Reason { malformed, badSignature, wrongIssuer, wrongAudience, notYetValid, expired, replayed };

    explicit TicketRefused(Reason reason);
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

class AppTicketIssuer {
public:
    // The key is the server's own, handed in by whoever holds it; none is built in.
    AppTicketIssuer(std::string issuer, crypto::Ed25519PrivateKey key);

    // Claims for the member `subject` opening app `audience` at `now` (seconds since 1970): valid for
    // TicketClaims::lifetime seconds, with a fresh random id.
    TicketClaims claims(std::string audience, std::string subject, std::string name, std::string avatar,
                        std::optional<bool> op, int64_t now) const;
    // The token for these claims. Throws EncodeError when a text is not UTF-8.
    std::string sign(const TicketClaims& claims) const;

private:
    std::string issuer_;
    crypto::Ed25519PrivateKey key_;
};

class AppTicketVerifier {
public:
    struct Expectations {
        std::string issuer;
        // The app's own id: a ticket for another app is refused.
        std::string audience;
        // Seconds of clock difference allowed against iat and exp.
        int64_t clockLeeway = 5;
    };

    // Longer texts are refused before any work is done.
    static constexpr std::size_t maximumTokenLength = 4096;

    // Throws std::invalid_argument when the issuer or the audience is empty: a verifier that expects
    // nothing in particular would take any app's tickets.
    AppTicketVerifier(crypto::Ed25519PublicKey key, Expectations expected);

    // The claims of a genuine ticket from the expected issuer, for this app, current at `now` (seconds
    // since 1970) and not taken before; taking it remembers its id. Throws TicketRefused otherwise.
    TicketClaims verify(std::string_view token, int64_t now);

private:
    crypto::Ed25519PublicKey key_;
    Expectations expected_;
    TicketReplayGuard taken_;
};

} // namespace velmorin
