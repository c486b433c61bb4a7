// The loopback server's side of the member's own account: the privacy fields of the profile, the
// block list, reports, password and deletion, sign-in codes checked by RFC 6238, recovery and
// classic-client passwords, the visible-to list and invite codes.
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"
#include "testing/server/loopback_server.hpp"
#include "testing/server/totp.hpp"

#include <QDateTime>
#include <QRandomGenerator>
#include <QTcpSocket>

#include <algorithm>

namespace velmorin::testing {
namespace {

// Answers a signed-on member's requests about their own account by reading and changing the
// in-memory Account that me(peer) finds. Handlers use that pointer unchecked, so the peer must
// have a member. Requests that could lose or open the account, such as a new password or deletion,
// go through refusedCredentials before anything changes. A handler returns true once it has
// written an answer carrying the request's tag, and false when it has written none, as when block
// sends the new list with tell. Two-factor sign-in takes two requests in order: startTwoFactor
// sets a pending key, and confirmTwoFactor puts it in force.
constexpr int64_t tocPort = 9898;
constexpr int64_t oscarPort = 5190;
constexpr int64_t ymsgPort = 5050;
constexpr int64_t msnpPort = 1863;
// 64 bits wide because 30 * dayMs is 2,592,000,000, more than a 32-bit int holds.
constexpr int64_t dayMs = 86'400'000;

int64_t nowMs() {
    return QDateTime::currentMSecsSinceEpoch();
}

std::string randomBytes(std::size_t count) {
    std::string out(count, '\0');
    for (char& c : out) {
        // bounded(256) leaves out its upper bound, so the draw is 0 to 255 and covers every byte
        // value, zero included.
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    }
    return out;
}

std::string randomWord(std::size_t length) {
    // Leaves out i, l, o, 0 and 1, which are easily misread when a code is copied by hand. That
    // leaves 31 characters, so the draw below gives an index from 0 to 30.
    static constexpr std::string_view letters = "abcdefghjkmnpqrstuvwxyz23456789";
    std::string out;
    for (std::size_t i = 0; i < length; ++i) {
        out.push_back(letters[QRandomGenerator::global()->bounded(static_cast<int>(letters.size()))]);
    }
    return out;
}

} // namespace

// Returns the text to show the member, or nullopt when the credentials hold, so callers test for a
// refusal rather than for success. The password is checked first: with a wrong one, the answer
// doesn't reveal whether the account also wants a code.
std::optional<std::string> LoopbackServer::refusedCredentials(const Account& account,
                                                              const std::string& password,
                                                              const std::optional<std::string>& code) const {
    if (password != account.password) {
        return std::string("That isn't your password.");
    }
    // Without a confirmed key the password is enough, and a code sent along is ignored.
    if (!account.codeKey) {
        return std::nullopt;
    }
    if (!code) {
        return std::string("Enter the code from your authenticator app.");
    }
    // TOTP counts in seconds, hence the division of the millisecond clock.
    if (!totp::accepts(*account.codeKey, *code, nowMs() / 1000)) {
        return std::string("That code didn't work. Try again.");
    }
    return std::nullopt;
}

bool LoopbackServer::block(Peer& peer, const Tag&, const client::Block& message) {
    Account* mine = me(peer);
    const Account* other = account(message.name);
    const bool listed =
        std::any_of(mine->blocked.begin(), mine->blocked.end(), [&](const BlockedMember& member) {
            return unicode::caseInsensitiveEqual(utf8Of(member.name), message.name);
        });
    // An unknown name or one already listed, in whatever case, adds nothing, but the list is still
    // sent below. A new entry takes the account's own spelling, not the one typed.
    if (other != nullptr && !listed) {
        mine->blocked.push_back({.name = other->name, .number = other->number});
    }
    tell(mine->name, server::Blocked{.list = mine->blocked});
    return false;
}

// Matches against the list alone, without looking up the account, so an entry can be removed even
// after that member's account was deleted.
bool LoopbackServer::unblock(Peer& peer, const Tag&, const client::Unblock& message) {
    Account* mine = me(peer);
    std::erase_if(mine->blocked, [&](const BlockedMember& member) {
        return unicode::caseInsensitiveEqual(utf8Of(member.name), message.name);
    });
    tell(mine->name, server::Blocked{.list = mine->blocked});
    return false;
}

bool LoopbackServer::report(Peer& peer, const Tag& tag, const client::Report& message) {
    // An empty name passes, so a report needn't be about a member; only a name that matches no
    // account is refused.
    if (!message.name.empty() && account(message.name) == nullptr) {
        write(peer, server::Error{.message = "There's no member by that name."}, tag);
        return true;
    }
    // Filed for the operators, who read it with the "reports" query.
    fileReport(*me(peer), message);
    return false;
}

bool LoopbackServer::changePassword(Peer& peer, const Tag& tag, const client::ChangePassword& message) {
    Account* mine = me(peer);
    if (auto refusal = refusedCredentials(*mine, message.password, message.code)) {
        write(peer, server::Error{.message = *refusal}, tag);
        return true;
    }
    // Counts graphemes, not bytes, so an accented letter or an emoji counts as one character:
    // "pass1" is refused and "pass12" accepted.
    if (unicode::graphemeCount(message.newPassword) < 6) {
        write(peer, server::Error{.message = "A password needs at least 6 characters."}, tag);
        return true;
    }
    mine->password = message.newPassword;
    write(peer, server::Ok{}, tag);
    return true;
}

bool LoopbackServer::deleteAccount(Peer& peer, const Tag& tag, const client::DeleteAccount& message) {
    Account* mine = me(peer);
    if (auto refusal = refusedCredentials(*mine, message.password, message.code)) {
        write(peer, server::Error{.message = *refusal}, tag);
        return true;
    }
    // Copied out because the erase below destroys the account that mine points to. Accounts are
    // keyed by lowercased name, so the name as spelled could miss its entry.
    const std::string key = unicode::lowercased(mine->name);
    write(peer, server::Ok{}, tag);
    // Cleared before the erase, so that the peer no longer stands for a member whose account is
    // gone.
    peer.member.reset();
    accounts_.erase(key);
    return true;
}

// Whether it is on follows from the confirmed key alone; a key still pending doesn't count.
server::TwoFactor LoopbackServer::twoFactorOf(const Account& account) const {
    return server::TwoFactor{.on = account.codeKey.has_value(), .devices = account.rememberedDevices};
}

bool LoopbackServer::getTwoFactor(Peer& peer, const Tag& tag, const client::GetTwoFactor&) {
    write(peer, twoFactorOf(*me(peer)), tag);
    return true;
}

bool LoopbackServer::startTwoFactor(Peer& peer, const Tag& tag, const client::StartTwoFactor& message) {
    Account* mine = me(peer);
    if (message.password != mine->password) {
        write(peer, server::Error{.message = "That isn't your password."}, tag);
        return true;
    }
    // 20 random bytes are 160 bits, which at 5 bits a character make 32 base32 characters with no
    // padding.
    const std::string key = totp::base32Encoded(randomBytes(20));
    // Kept apart from codeKey, so that a set-up left halfway never asks for codes the member's app
    // can't make. Starting again replaces the pending key, and codes from the earlier one then
    // fail to confirm.
    mine->pendingCodeKey = key;
    const std::string link = "otpauth://totp/Velmorin:" + mine->name + "?secret=" + key + "&issuer=Velmorin";
    write(peer, server::TwoFactorSetup{.secret = key, .link = link}, tag);
    return true;
}

bool LoopbackServer::confirmTwoFactor(Peer& peer, const Tag& tag, const client::ConfirmTwoFactor& message) {
    Account* mine = me(peer);
    // A wrong code leaves the pending key in place, so the member can try the next one without
    // starting over.
    if (!mine->pendingCodeKey || !totp::accepts(*mine->pendingCodeKey, message.code, nowMs() / 1000)) {
        write(peer, server::Error{.message = "That code didn't work. Try again."}, tag);
        return true;
    }
    // Moves the key and empties the pending slot in one step, so a second confirmation is refused
    // until a new set-up is started.
    mine->codeKey = std::exchange(mine->pendingCodeKey, std::nullopt);
    mine->rememberedDevices = {{.id = "device-1",
                                .name = "Velmorin for Linux",
                                .added = nowMs(),
                                .lastUsed = nowMs(),
                                .current = true}};
    write(peer, twoFactorOf(*mine), tag);
    return true;
}

bool LoopbackServer::turnOffTwoFactor(Peer& peer, const Tag& tag, const client::TurnOffTwoFactor& message) {
    Account* mine = me(peer);
    // While a key is in force this asks for a code as well as the password, so the password alone
    // can't turn codes off.
    if (auto refusal = refusedCredentials(*mine, message.password, message.code)) {
        write(peer, server::Error{.message = *refusal}, tag);
        return true;
    }
    mine->codeKey.reset();
    mine->rememberedDevices.clear();
    write(peer, twoFactorOf(*mine), tag);
    return true;
}

bool LoopbackServer::forgetDevice(Peer& peer, const Tag& tag, const client::ForgetDevice& message) {
    Account* mine = me(peer);
    // An id that isn't in the list removes nothing, and the answer is simply the list as it
    // stands.
    std::erase_if(mine->rememberedDevices,
                  [&](const RememberedDevice& device) { return device.id == message.id; });
    write(peer, twoFactorOf(*mine), tag);
    return true;
}

bool LoopbackServer::makeRecoveryCode(Peer& peer, const Tag& tag, const client::MakeRecoveryCode& message) {
    if (auto refusal = refusedCredentials(*me(peer), message.password, message.code)) {
        write(peer, server::Error{.message = *refusal}, tag);
        return true;
    }
    write(peer, server::RecoveryCode{.code = randomWord(4) + "-" + randomWord(4) + "-" + randomWord(4)}, tag);
    return true;
}

bool LoopbackServer::getClassicPassword(Peer& peer, const Tag& tag, const client::GetClassicPassword&) {
    write(peer,
          server::ClassicPassword{.made = me(peer)->classicMade,
                                  .tocPort = tocPort,
                                  .oscarPort = oscarPort,
                                  .ymsgPort = ymsgPort,
                                  .msnpPort = msnpPort},
          tag);
    return true;
}

bool LoopbackServer::makeClassicPassword(Peer& peer, const Tag& tag,
                                         const client::MakeClassicPassword& message) {
    Account* mine = me(peer);
    if (auto refusal = refusedCredentials(*mine, message.password, message.code)) {
        write(peer, server::Error{.message = *refusal}, tag);
        return true;
    }
    // Only the time is stored. The password travels in this one answer, and getClassicPassword can
    // later tell when it was made but not what it is.
    mine->classicMade = nowMs();
    write(peer,
          server::ClassicPassword{.made = mine->classicMade,
                                  .password = randomWord(12),
                                  .tocPort = tocPort,
                                  .oscarPort = oscarPort,
                                  .ymsgPort = ymsgPort,
                                  .msnpPort = msnpPort},
          tag);
    return true;
}

bool LoopbackServer::revokeClassicPassword(Peer& peer, const Tag& tag, const client::RevokeClassicPassword&) {
    Account* mine = me(peer);
    // With the time cleared, the answer leaves out made, as for an account that never had a
    // classic password.
    mine->classicMade.reset();
    write(peer,
          server::ClassicPassword{
              .tocPort = tocPort, .oscarPort = oscarPort, .ymsgPort = ymsgPort, .msnpPort = msnpPort},
          tag);
    return true;
}

bool LoopbackServer::setInvisible(Peer& peer, const Tag&, const client::SetInvisible& message) {
    me(peer)->invisible = message.invisible;
    return false;
}

bool LoopbackServer::setVisibleTo(Peer& peer, const Tag& tag, const client::SetVisibleTo& message) {
    Account* mine = me(peer);
    const Account* other = account(message.name);
    if (other == nullptr) {
        // The name may also be a member number. It is tried second, so a member whose name is all
        // digits wins over the number, and it is compared as decimal text: "42" finds number 42,
        // "042" doesn't.
        for (const auto& [key, candidate] : accounts_) {
            if (std::to_string(candidate.number) == message.name) {
                other = &candidate;
            }
        }
    }
    if (other == nullptr) {
        write(peer, server::Error{.message = "There's no member called " + message.name + "."}, tag);
        return true;
    }
    // Removed first in either case, so showing oneself twice to a member leaves one entry, with
    // their current name and avatar. Hiding is the removal alone.
    std::erase_if(mine->visibleTo, [&](const BuddySummary& entry) { return entry.number == other->number; });
    if (message.visible) {
        mine->visibleTo.push_back({.number = other->number, .name = other->name, .avatar = other->avatar});
    }
    write(peer, server::Invisibility{.invisible = mine->invisible, .visibleTo = mine->visibleTo}, tag);
    return true;
}

// The explicit int64_t lets std::max take the int 0 beside a 64-bit difference, and keeps the
// remainder from going below zero.
server::MyInvites LoopbackServer::invitesOf(const Account& account) const {
    return server::MyInvites{.list = account.invites,
                             .remaining =
                                 std::max<int64_t>(MemberInvite::monthlyAllowance - account.invitesMade, 0),
                             .refillsAt = nowMs() + 30 * dayMs};
}

bool LoopbackServer::getInvites(Peer& peer, const Tag& tag, const client::GetInvites&) {
    write(peer, invitesOf(*me(peer)), tag);
    return true;
}

bool LoopbackServer::createInvite(Peer& peer, const Tag& tag, const client::CreateInvite&) {
    Account* mine = me(peer);
    if (mine->invitesMade >= MemberInvite::monthlyAllowance) {
        write(peer, server::Error{.message = "You've made all your invites for this month."}, tag);
        return true;
    }
    // Counts invites made, not those still open, so cancelling one doesn't give it back to the
    // allowance.
    ++mine->invitesMade;
    const std::string code = randomWord(8);
    mine->invites.push_back({.code = code,
                             .createdAt = nowMs(),
                             .expiresAt = nowMs() + MemberInvite::lifetimeDays * dayMs,
                             .status = std::string(MemberInvite::available),
                             .link = "https://velmorin.test/invite/" + code});
    write(peer, invitesOf(*mine), tag);
    return true;
}

bool LoopbackServer::cancelInvite(Peer& peer, const Tag& tag, const client::CancelInvite& message) {
    Account* mine = me(peer);
    for (MemberInvite& invite : mine->invites) {
        // Only an available invite changes; one with another status keeps it, and an unknown code
        // alters nothing. A cancelled invite stays in the list with its new status.
        if (invite.code == message.code && invite.status == MemberInvite::available) {
            invite.status = std::string(MemberInvite::cancelled);
        }
    }
    write(peer, invitesOf(*mine), tag);
    return true;
}

} // namespace velmorin::testing
