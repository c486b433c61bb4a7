// The member's invite codes. The server's answers that change them (the invite list) reach the
// dispatcher, which stores them in myInvites().
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/request_support.hpp"
#include "clientkit/session/session_messages.hpp"

namespace velmorin {

void Account::loadInvites() {
    session_.send(client::GetInvites{});
}

void Account::createInvite(RefusalDone done) {
    // A new invite comes as the invite list, which the dispatcher applies; a plain `ok` also means it
    // was made.
    session_.request(client::CreateInvite{}, completing<server::MyInvites, server::Ok>(done, true),
                     lostHandler(done));
}

void Account::cancelInvite(const std::string& code) {
    session_.send(client::CancelInvite{.code = code});
}

} // namespace velmorin
