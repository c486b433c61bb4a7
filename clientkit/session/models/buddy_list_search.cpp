// Member search and Random Chat.
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/request_support.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <variant>

namespace velmorin {
namespace {

// Builds the system line with the member's own text passed through Sentence::outside and the fixed
// words as literals. A member Ann with interests chess and jazz gives "Random Chat matched you
// with Ann. Their interests: chess, jazz. Say hi!"; with no interests the middle sentence is left
// out.
Sentence partnerGreeting(const MemberSummary& member) {
    Sentence interests("");
    if (!member.interests.empty()) {
        interests += " Their interests: ";
        for (std::size_t i = 0; i < member.interests.size(); ++i) {
            interests += (i == 0 ? "" : ", ") + Sentence::outside(member.interests[i]);
        }
        interests += ".";
    }
    return "Random Chat matched you with " + Sentence::outside(member.name) + "." + interests + " Say hi!";
}

} // namespace

void BuddyList::searchMembers(const std::string& text, bool onlineOnly,
                              const std::optional<std::string>& country, SearchDone done) {
    // Without a sign-on nothing is sent, and done runs before this method returns, so a caller
    // must be ready for its answer at once.
    if (session_.state() != ChatClient::State::signedOn) {
        done(Refusal{Sentence::words(ChatClient::notConnectedAnswer)});
        return;
    }
    session_.request(
        client::SearchMembers{.text = text, .onlineOnly = onlineOnly, .country = country},
        [this, done](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                done(Refusal{refusalSaid(*error)});
                return Reply::taken;
            }
            if (const auto* results = std::get_if<server::SearchResults>(&reply)) {
                // Names are heard before done runs, so whoever receives the page acts after the
                // session has taken in their spelling.
                for (const MemberSummary& member : results->list) {
                    hearName(utf8Of(member.name));
                }
                done(SearchPage{.members = results->list, .more = results->more});
                return Reply::taken;
            }
            // Any other message leaves done uncalled; only the branches that answered the caller
            // report the reply as taken.
            return Reply::unexpected;
        },
        // The connection went while the search was out: the window is not left waiting.
        [done] { done(Refusal{Sentence::words(ChatClient::notConnectedAnswer)}); });
}

void BuddyList::findRandomPartner(const std::optional<std::string>& interest, PartnerDone done) {
    if (session_.state() != ChatClient::State::signedOn) {
        done(Refusal{Sentence::words(ChatClient::notConnectedAnswer)});
        return;
    }
    session_.request(
        client::RandomPartner{.interest = interest},
        [this, done](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                done(Refusal{refusalSaid(*error)});
                return Reply::taken;
            }
            if (const auto* partner = std::get_if<server::Partner>(&reply)) {
                hearName(utf8Of(partner->member.name));
                // The note goes under the lower-cased name, starting a conversation if there is
                // none and otherwise adding to the end of its lines. It comes before done, so the
                // greeting is already there when the caller acts on the partner.
                session_.conversations().note(utf8Of(partner->member.name), partnerGreeting(partner->member));
                done(partner->member);
                return Reply::taken;
            }
            return Reply::unexpected;
        },
        [done] { done(Refusal{Sentence::words(ChatClient::notConnectedAnswer)}); });
}

} // namespace velmorin
