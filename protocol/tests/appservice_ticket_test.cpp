// App tickets: issued by the server's key, checked by an app service.
#include "crypto/encoding/base64.hpp"
#include "protocol/appservice/app_ticket.hpp"
#include "protocol/records/apps/app_info.hpp"
#include "protocol/records/coding/json_coding.hpp"

#include <boost/url/parse.hpp>
#include <gtest/gtest.h>

#include <limits>

namespace velmorin {
namespace {

using Reason = TicketRefused::Reason;

// A fixed time in seconds, handed to both issuing and verifying, so that no result depends on the
// clock of the machine running the tests.
constexpr int64_t kNow = 1'700'000'000;

// GoogleTest builds a new fixture for each test, so every test starts with its own key pair and a
// verifier that has not yet taken a ticket. serverKey must stay declared first, since members are
// initialised in that order and the other two are built from it.
class AppTicketTest : public ::testing::Test {
protected:
    crypto::Ed25519PrivateKey serverKey = crypto::Ed25519PrivateKey::generate();
    AppTicketIssuer issuer{"chat.example", serverKey};
    AppTicketVerifier verifier{serverKey.publicKey(), {.issuer = "chat.example", .audience = "chess"}};

    // The default app matches the verifier's audience, so these claims pass at the same time
    // unless a test changes something. Two calls give different ticket ids, even with equal
    // arguments.
    TicketClaims claimsAt(int64_t now, std::string app = "chess") const {
        return issuer.claims(std::move(app), "12", "ada", "🦊", false, now);
    }

    // Turns a refusal into its reason. An accepted token records a failure before the fallback is
    // returned, so a test that expects malformed cannot pass by accident. Acceptance also uses up
    // the ticket's id.
    Reason refusal(std::string_view token, int64_t now = kNow) {
        try {
            verifier.verify(token, now);
        } catch (const TicketRefused& refused) {
            return refused.reason();
        }
        ADD_FAILURE() << "accepted: " << token;
        return Reason::malformed;
    }
};

TEST_F(AppTicketTest, IssuedTicketVerifiesToItsClaims) {
    const TicketClaims claims = claimsAt(kNow);
    EXPECT_EQ(claims.iss, "chat.example");
    EXPECT_EQ(claims.exp - claims.iat, TicketClaims::lifetime);
    EXPECT_EQ(claims.jti.size(), 32u);
    EXPECT_NE(claims.jti, claimsAt(kNow).jti);
    EXPECT_TRUE(verifier.verify(issuer.sign(claims), kNow + 1) == claims);
}

TEST_F(AppTicketTest, TokenSurvivesTheAppLinkUnescaped) {
    const std::string token = issuer.sign(claimsAt(kNow));
    const AppInfo chess{.id = "chess", .name = "Chess", .url = "https://chess.example/play"};
    // The link replaces the url's old fragment instead of adding to it.
    const auto link = chess.link("https://chess.example/play#old", token);
    ASSERT_TRUE(link);
    const auto parsed = boost::urls::parse_uri(*link);
    ASSERT_TRUE(parsed) << *link;
    // encoded_fragment gives the text as it stands in the link, with any percent escapes kept, so
    // equality shows that no character of the token had to be escaped. The 8 below is the length
    // of "#ticket=".
    EXPECT_EQ(std::string(parsed->encoded_fragment()), "ticket=" + token);
    EXPECT_EQ(verifier.verify(link->substr(link->find("#ticket=") + 8), kNow).sub, "12");
}

TEST_F(AppTicketTest, TokensNotInTheFormAreMalformed) {
    const std::string token = issuer.sign(claimsAt(kNow));
    const std::string claimsPart = token.substr(0, token.find('.'));
    // A token is two base64 parts around one dot. ".AAAA" has that shape but decodes to three
    // bytes where an Ed25519 signature has 64, so it counts as malformed and not as a bad
    // signature.
    for (const std::string& bad : {std::string(), std::string("."), claimsPart, token + ".", token + "x",
                                   claimsPart + ".AAAA", "!" + token, token + std::string(4096, 'A')}) {
        EXPECT_EQ(refusal(bad), Reason::malformed) << bad;
    }
}

TEST_F(AppTicketTest, AlteredOrForeignSignaturesAreRefused) {
    const TicketClaims claims = claimsAt(kNow);
    const std::string token = issuer.sign(claims);
    // Keeps the leading dot, so it can be put straight after another claims part.
    const std::string signaturePart = token.substr(token.find('.'));

    // Raising the operator flag under the original signature.
    TicketClaims raised = claims;
    raised.op = true;
    const std::string raisedPart = crypto::base64Encode(crypto::asBytes(encodeRecord(raised).dump()));
    EXPECT_EQ(refusal(raisedPart + signaturePart), Reason::badSignature);

    // Signed by a key that is not the server's.
    const AppTicketIssuer impostor{"chat.example", crypto::Ed25519PrivateKey::generate()};
    // The impostor uses the right issuer name, which leaves the key as the one difference.
    EXPECT_EQ(refusal(impostor.sign(claims)), Reason::badSignature);

    // The server's key over the bare claims part, as it might sign something else, is no ticket.
    const std::string claimsPart = token.substr(0, token.find('.'));
    EXPECT_EQ(refusal(claimsPart + "." + crypto::base64Encode(serverKey.sign(crypto::asBytes(claimsPart)))),
              Reason::badSignature);

    std::string flipped = token;
    // Swapping A and B guarantees a change. The 64 signature bytes fill 85 base64 characters and
    // leave two bits for one more, so the last character also has spare bits. The fourth from the
    // end holds signature bits alone, and the token still decodes.
    flipped[flipped.size() - 4] = flipped[flipped.size() - 4] == 'A' ? 'B' : 'A';
    EXPECT_EQ(refusal(flipped), Reason::badSignature);
}

TEST_F(AppTicketTest, IssuerAndAudienceMustBeTheExpectedOnes) {
    EXPECT_EQ(refusal(issuer.sign(claimsAt(kNow, "go"))), Reason::wrongAudience);
    EXPECT_EQ(refusal(issuer.sign(claimsAt(kNow, "Chess"))), Reason::wrongAudience);
    // A verifier without an audience cannot be built, so a missing setting shows at construction
    // and not as tickets accepted for another app.
    EXPECT_THROW((AppTicketVerifier{serverKey.publicKey(), {.issuer = "chat.example"}}),
                 std::invalid_argument);
    // Signed with the trusted key and for the right app, so the issuer's name decides.
    const AppTicketIssuer otherServer{"other.example", serverKey};
    EXPECT_EQ(refusal(otherServer.sign(otherServer.claims("chess", "12", "ada", "🦊", std::nullopt, kNow))),
              Reason::wrongIssuer);
}

TEST_F(AppTicketTest, TimesAreCheckedWithTheAllowedClockDifference) {
    // Issued five seconds ahead of the app's clock is within the leeway; six is not.
    EXPECT_EQ(refusal(issuer.sign(claimsAt(kNow + 6))), Reason::notYetValid);
    EXPECT_NO_THROW(verifier.verify(issuer.sign(claimsAt(kNow + 5)), kNow));
    // Accepted until five seconds past exp.
    const TicketClaims claims = claimsAt(kNow);
    // With five seconds of leeway the end is exclusive: exp + 5 is refused and exp + 4 still
    // passes.
    EXPECT_EQ(refusal(issuer.sign(claims), claims.exp + 5), Reason::expired);
    EXPECT_NO_THROW(verifier.verify(issuer.sign(claims), claims.exp + 4));
}

TEST_F(AppTicketTest, ExtremeTimesDoNotWrap) {
    TicketClaims claims = claimsAt(kNow);
    // Adding the leeway to this exp would overflow int64_t, which is undefined behaviour for
    // signed integers. The same holds for subtracting from the smallest value below.
    claims.exp = std::numeric_limits<int64_t>::max();
    EXPECT_NO_THROW(verifier.verify(issuer.sign(claims), kNow));
    claims = claimsAt(std::numeric_limits<int64_t>::max());
    EXPECT_EQ(refusal(issuer.sign(claims)), Reason::notYetValid);
    claims.iat = std::numeric_limits<int64_t>::min();
    claims.exp = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(refusal(issuer.sign(claims)), Reason::expired);
}

TEST_F(AppTicketTest, ATicketIsTakenOnceAndRefusalsTakeNothing) {
    const TicketClaims claims = claimsAt(kNow + 30);
    const std::string token = issuer.sign(claims);
    // Thirty seconds early is beyond the leeway. If this refusal recorded the id, the next line
    // would fail as a replay.
    EXPECT_EQ(refusal(token, kNow), Reason::notYetValid);
    EXPECT_NO_THROW(verifier.verify(token, kNow + 30));
    EXPECT_EQ(refusal(token, kNow + 31), Reason::replayed);
    // The same id in a newly signed ticket is still the same ticket.
    TicketClaims again = claims;
    // Moving both times gives a different token and signature with the same jti, which shows that
    // replays are found by id and not by token text.
    again.iat += 1;
    again.exp += 1;
    EXPECT_EQ(refusal(issuer.sign(again), kNow + 31), Reason::replayed);
}

TEST(TicketReplayGuard, ForgetsIdsOnceTheirTimeHasCome) {
    TicketReplayGuard guard;
    EXPECT_TRUE(guard.take("a", 100, 0));
    EXPECT_TRUE(guard.take("b", 200, 0));
    EXPECT_FALSE(guard.take("a", 100, 99));
    EXPECT_EQ(guard.remembered(), 2u);
    // At 100 the time of "a" has come, so it is dropped while "c" is added, leaving "b" and "c".
    // At 99 it was still held.
    EXPECT_TRUE(guard.take("c", 300, 100));
    EXPECT_EQ(guard.remembered(), 2u);
    EXPECT_TRUE(guard.take("a", 400, 100));
}

} // namespace
} // namespace velmorin
