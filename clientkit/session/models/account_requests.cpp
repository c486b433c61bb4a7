// Saving the member's own profile and privacy settings. The saved profile arrives as an ordinary
// message for the dispatcher.
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/request_support.hpp"
#include "clientkit/session/session_messages.hpp"

namespace velmorin {

// Sends every field of the draft, changed or not, so the caller must fill it from the current
// profile: a draft with only `about` set goes out with empty interests and searchable false. A
// ProfileMessage in reply completes the request.
void Account::saveProfile(const ProfileDraft& profile, RefusalDone done) {
    session_.request(client::SetProfile{.about = profile.about,
                                        .location = profile.location,
                                        .interests = profile.interests,
                                        .hideLastSeen = profile.hideLastSeen,
                                        .searchable = profile.searchable,
                                        .randomChat = profile.randomChat,
                                        .hideFormerNames = profile.hideFormerNames,
                                        .country = profile.country,
                                        .newBadgeDays = profile.newBadgeDays},
                     completing<server::ProfileMessage>(done, true), lostHandler(done));
}

// Uses the same SetProfile message as saveProfile but fills in the two privacy settings alone, and
// is completed by the same kind of reply.
void Account::savePrivacy(MessagePolicy messagesFrom, bool requireAuthorization, RefusalDone done) {
    session_.request(
        client::SetProfile{.messagesFrom = messagesFrom, .requireAuthorization = requireAuthorization},
        completing<server::ProfileMessage>(done, true), lostHandler(done));
}

// Goes out with send() and takes no `done`, so the caller does not learn of a refusal here.
void Account::saveInterests(const std::vector<std::string>& interests) {
    session_.send(client::SetProfile{.interests = interests});
}

} // namespace velmorin
