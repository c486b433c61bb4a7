/*
 * Issues and checks signed app tickets. The issuer fills in claims, encodes their JSON in base64,
 * signs that text behind a fixed context and joins both parts with a dot. The verifier goes the
 * other way in a strict order: form, signature, claims, issuer, audience, times and last the
 * one-time id. Each refusal is a TicketRefused with its reason, and accepted ids are kept in the
 * verifier, so one verifier must see all the tickets among which repeats are to be caught.
 */
#include "protocol/appservice/app_ticket.hpp"

#include "crypto/encoding/base64.hpp"
#include "crypto/encoding/hex.hpp"
#include "crypto/random/secure_random.hpp"
#include "protocol/records/coding/json_coding.hpp"

#include <algorithm>
#include <limits>

namespace velmorin {
namespace {

// Signed ahead of the claims, so the key's signatures over other texts never pass as tickets.
constexpr std::string_view signingContext = "velmorin app ticket 1\n";
// Not a base64 character, so it cannot occur inside either part and verify can insist on exactly
// one.
constexpr char separator = '.';
constexpr std::size_t ticketIdBytes = 16;

// Signing and verifying both build their text here and must get the same bytes. It covers the
// base64 text, not the JSON, so the verifier never has to reproduce the JSON's exact form.
crypto::Bytes signedText(std::string_view claimsPart) {
    // Sized once and copied into: GCC 12 at -O2 misreads a growing insert as out of bounds.
    crypto::Bytes text(signingContext.size() + claimsPart.size());
    std::copy(claimsPart.begin(), claimsPart.end(),
              std::copy(signingContext.begin(), signingContext.end(), text.begin()));
    return text;
}

// Times come from outside, so sums must not wrap.
int64_t plusSaturated(int64_t a, int64_t b) {
    int64_t sum = 0;
    if (__builtin_add_overflow(a, b, &sum)) {
        // A sum overflows only when both numbers have the same sign, so the sign of b tells which
        // end was passed.
        return b > 0 ? std::numeric_limits<int64_t>::max() : std::numeric_limits<int64_t>::min();
    }
    return sum;
}

std::string_view sentence(TicketRefused::Reason reason) {
    switch (reason) {
    case TicketRefused::Reason::malformed:
        return "The ticket is not in the expected form.";
    case TicketRefused::Reason::badSignature:
        return "The ticket's signature does not match.";
    case TicketRefused::Reason::wrongIssuer:
        return "The ticket comes from another server.";
    case TicketRefused::Reason::wrongAudience:
        return "The ticket is for another app.";
    case TicketRefused::Reason::notYetValid:
        return "The ticket is not valid yet.";
    case TicketRefused::Reason::expired:
        return "The ticket has expired.";
    case TicketRefused::Reason::replayed:
        return "The ticket has been used already.";
    }
    return "The ticket was refused.";
}

TicketClaims readClaims(const crypto::Bytes& json) {
    // The last argument turns parse exceptions off: broken JSON gives a discarded value, which is
    // no object and fails the check below.
    const auto object = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!object.is_object()) {
        throw TicketRefused(TicketRefused::Reason::malformed);
    }
    try {
        return decodeRecord<TicketClaims>(object);
    } catch (const DecodeError&) {
        // Translated so that a wrong field is refused in the same way as broken JSON.
        throw TicketRefused(TicketRefused::Reason::malformed);
    }
}

} // namespace

TicketRefused::TicketRefused(Reason reason)
    : std::runtime_error(std::string(sentence(reason))), reason_(reason) {}

AppTicketIssuer::AppTicketIssuer(std::string issuer, crypto::Ed25519PrivateKey key)
    : issuer_(std::move(issuer)), key_(std::move(key)) {}

TicketClaims AppTicketIssuer::claims(std::string audience, std::string subject, std::string name,
                                     std::string avatar, std::optional<bool> op, int64_t now) const {
    return TicketClaims{.iss = issuer_,
                        .aud = std::move(audience),
                        .sub = std::move(subject),
                        .name = std::move(name),
                        .avatar = std::move(avatar),
                        .op = op,
                        .iat = now,
                        .exp = plusSaturated(now, TicketClaims::lifetime),
                        .jti = crypto::hexEncode(crypto::randomBytes(ticketIdBytes))};
}

std::string AppTicketIssuer::sign(const TicketClaims& claims) const {
    const std::string json = encodeRecord(claims).dump();
    std::string token = crypto::base64Encode(crypto::asBytes(json));
    // The token holds only the claims part at this point; signing after the separator was added
    // would cover a text that verify does not rebuild.
    const auto signature = key_.sign(signedText(token));
    token += separator;
    token += crypto::base64Encode(signature);
    return token;
}

AppTicketVerifier::AppTicketVerifier(crypto::Ed25519PublicKey key, Expectations expected)
    : key_(std::move(key)), expected_(std::move(expected)) {
    // Looks at the member, because the parameter has been moved from.
    if (expected_.issuer.empty() || expected_.audience.empty()) {
        throw std::invalid_argument("a ticket verifier needs the expected issuer and audience");
    }
    // A negative leeway counts as none; otherwise it would make tickets expire early and start
    // late.
    expected_.clockLeeway = std::max<int64_t>(expected_.clockLeeway, 0);
}

TicketClaims AppTicketVerifier::verify(std::string_view token, int64_t now) {
    using Reason = TicketRefused::Reason;
    // The length is tested first, so an overlong text is not even scanned for separators.
    if (token.size() > maximumTokenLength || std::count(token.begin(), token.end(), separator) != 1) {
        throw TicketRefused(Reason::malformed);
    }
    const std::size_t cut = token.find(separator);
    const std::string_view claimsPart = token.substr(0, cut);
    const auto json = crypto::base64Decode(claimsPart);
    const auto signature = crypto::base64Decode(token.substr(cut + 1));
    // A signature of the wrong size is a fault of form, so it is reported as malformed and never
    // reaches the key.
    if (!json || !signature || signature->size() != crypto::ed25519SignatureSize) {
        throw TicketRefused(Reason::malformed);
    }
    // Nothing of the claims is read before the signature holds.
    if (!key_.verify(signedText(claimsPart), *signature)) {
        throw TicketRefused(Reason::badSignature);
    }
    TicketClaims claims = readClaims(*json);
    // Identifiers compare byte for byte: two spellings of one name are two issuers.
    if (claims.iss != expected_.issuer) {
        throw TicketRefused(Reason::wrongIssuer);
    }
    if (claims.aud != expected_.audience) {
        throw TicketRefused(Reason::wrongAudience);
    }
    const int64_t leeway = expected_.clockLeeway;
    // With now 1000 and a leeway of 5, an iat of 1005 still passes and 1006 is refused.
    if (claims.iat > plusSaturated(now, leeway)) {
        throw TicketRefused(Reason::notYetValid);
    }
    // The first second at which the ticket is refused: exp 1000 with a leeway of 5 is accepted at
    // 1004 and refused at 1005. A huge exp stays at the maximum instead of wrapping into the past.
    const int64_t refusedFrom = plusSaturated(claims.exp, leeway);
    if (now >= refusedFrom) {
        throw TicketRefused(Reason::expired);
    }
    // Comes last because it changes state: a ticket refused for another reason must not use up its
    // id. The guard is given refusedFrom since from then on the expiry check refuses the ticket
    // anyway.
    if (!taken_.take(claims.jti, refusedFrom, now)) {
        throw TicketRefused(Reason::replayed);
    }
    return claims;
}

} // namespace velmorin
