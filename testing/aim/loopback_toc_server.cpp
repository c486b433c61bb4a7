/*
 * Runs a small TOC chat server on the local host, with accounts held in memory, and serves profile
 * pages over HTTP from the same port. Incoming bytes pass through readable(), which tells a page
 * request from a TOC greeting; FLAP frames then go through frame() to command(), which splits the
 * text into words and acts on the first. Accounts are stored under the normalised form of the
 * name, and every lookup has to use that form. A connection must log in before its other commands
 * count, and its member shows as online only after toc_init_done.
 */
#include "testing/aim/loopback_toc_server.hpp"

#include <QDateTime>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <charconv>
#include <utility>

namespace velmorin::aimtest {
namespace {

// Ten raw bytes that come before any FLAP frame; readable() waits for all of them before it starts
// reading frames.
constexpr std::string_view greeting = "FLAPON\r\n\r\n";
// A moment, as a person takes to answer.
constexpr int tocAnswerDelayMs = 900;

// The password as the login command carries it: "0x", then each byte XORed with "Tic/Toc" in hex.
std::string roasted(const std::string& password) {
    // The key repeats every seven bytes. For "ab", 0x61 ^ 'T' (0x54) is 0x35 and 0x62 ^ 'i' (0x69)
    // is 0x0b, giving "0x350b". Inside this function the name hides the key() that normalises
    // member names.
    static constexpr std::string_view key = "Tic/Toc";
    static constexpr char digits[] = "0123456789abcdef";
    std::string out = "0x";
    for (std::size_t i = 0; i < password.size(); ++i) {
        const auto byte = static_cast<uint8_t>(static_cast<uint8_t>(password[i]) ^
                                               static_cast<uint8_t>(key[i % key.size()]));
        // High digit first, and always two digits per byte, so a small value keeps its leading
        // zero.
        out += digits[byte >> 4];
        out += digits[byte & 0x0F];
    }
    return out;
}

// The number a login must end with, from the first byte of the normalised name and the first of
// the password. For 'a' (97) and 'b' (98) it is 7696 * 97 * 98 = 73158176; an empty name or
// password makes it 0. The casts to uint8_t keep bytes above 127 from turning negative.
int64_t code(const std::string& name, const std::string& password) {
    const std::string normal = key(name);
    const int64_t first = normal.empty() ? 0 : static_cast<uint8_t>(normal[0]);
    const int64_t second = password.empty() ? 0 : static_cast<uint8_t>(password[0]);
    return 7696 * first * second;
}

} // namespace

// Splits a command at spaces, keeping a quoted stretch as one word without its quotes. The text
// toc2_send_im bob "say \"hi\"" gives three words, the last being say "hi". An empty pair of
// quotes still yields an empty word, so the positions that login() and command() index by do not
// shift.
std::vector<std::string> tocWords(const std::string& command) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < command.size()) {
        if (command[i] == ' ') {
            ++i;
            continue;
        }
        std::string word;
        if (command[i] == '"') {
            ++i;
            while (i < command.size() && command[i] != '"') {
                // A backslash makes the next character literal, so an escaped quote does not end
                // the word; a backslash at the very end of the command stands for itself.
                if (command[i] == '\\' && i + 1 < command.size()) {
                    ++i;
                }
                word += command[i++];
            }
            // Steps over the closing quote. If there was none, i ends up past the end, which the
            // outer loop's test also accepts as finished.
            ++i;
        } else {
            while (i < command.size() && command[i] != ' ') {
                word += command[i++];
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

LoopbackTOCServer::LoopbackTOCServer(std::string authorizerHost, QObject* parent)
    : FlapPeers(parent), authorizerHost_(std::move(authorizerHost)) {
    // One listener takes both TOC clients and page requests; which of them a connection is shows
    // only in its first bytes.
    connect(&server_, &QTcpServer::newConnection, this, [this] { accept(server_, 0); });
}

LoopbackTOCServer::~LoopbackTOCServer() {
    stop();
}

// When port_ is 0 the system picks a free port. Storing it makes a later start() after stop()
// listen on the same one, so clients can reconnect to the address they know. If listening fails,
// the hold on the port is not released.
bool LoopbackTOCServer::start() {
    if (!server_.listen(QHostAddress::LocalHost, port_)) {
        return false;
    }
    port_ = server_.serverPort();
    held_.release();
    return true;
}

bool LoopbackTOCServer::restart() {
    return start();
}

// The listener closes before the hold is taken, since the hold is on the port it was using.
void LoopbackTOCServer::stop() {
    server_.close();
    held_.hold(port_);
    closeAll();
    for (auto& [name, account] : accounts_) {
        account.online = false;
    }
}

// Adding a name that normalises to an existing key replaces that account whole, including its
// online state and away message.
void LoopbackTOCServer::addAccount(const std::string& name, const std::string& password,
                                   std::vector<Group> groups, std::string profile) {
    accounts_[key(name)] = Account{
        .name = name, .password = password, .groups = std::move(groups), .profile = std::move(profile)};
}

// This account is online from the start and has no connection, so peerOf() cannot reach it;
// command() recognises it by its answers function instead.
void LoopbackTOCServer::addAnsweringBuddy(const std::string& name,
                                          std::function<std::string(const std::string& text)> answers) {
    accounts_[key(name)] = Account{.name = name,
                                   .online = true,
                                   .onlineSince = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch()),
                                   .answers = std::move(answers)};
}

bool LoopbackTOCServer::isOnline(const std::string& name) const {
    const auto found = accounts_.find(key(name));
    return found != accounts_.end() && found->second.online;
}

void LoopbackTOCServer::inject(const std::string& name, const std::string& text) {
    if (Peer* peer = peerOf(key(name))) {
        line(*peer, text);
    }
}

// Text travels on FLAP channel 2 with a closing NUL, the counterpart of what frame() strips from
// incoming text.
void LoopbackTOCServer::line(Peer& peer, const std::string& text) {
    send(peer, 2, QByteArray::fromStdString(text) + '\0');
}

void LoopbackTOCServer::readable(QTcpSocket* socket) {
    Peer* peer = peerOf(socket);
    if (peer == nullptr) {
        return;
    }
    // The greeting may arrive in pieces, so each return below that does not abort leaves the
    // buffer as it is until more bytes come.
    if (!peer->greeted) {
        // The same port serves the info pages over HTTP.
        if (peer->buffer.startsWith("GET ")) {
            // The page is answered only once the blank line that ends the request headers is in
            // the buffer.
            if (peer->buffer.contains("\r\n\r\n")) {
                answerPage(*peer);
            }
            return;
        }
        if (peer->buffer.size() < static_cast<qsizetype>(greeting.size())) {
            return;
        }
        if (!peer->buffer.startsWith(QByteArray(greeting.data(), greeting.size()))) {
            socket->abort();
            return;
        }
        // Only the greeting is removed: frames that came in the same read stay in the buffer and
        // are handled by readFrames() below.
        peer->buffer.remove(0, static_cast<qsizetype>(greeting.size()));
        peer->greeted = true;
        send(*peer, 1, Writer().u32(1).bytes);
    }
    readFrames(socket);
}

void LoopbackTOCServer::frame(Peer& peer, const Flap& frame) {
    if (frame.channel != 2) {
        return;
    }
    QByteArray text = frame.payload;
    while (text.endsWith('\0')) {
        text.chop(1);
    }
    command(peer, text.toStdString());
}

void LoopbackTOCServer::command(Peer& peer, const std::string& text) {
    const std::vector<std::string> words = tocWords(text);
    if (words.empty()) {
        return;
    }
    // Recorded before the login check, so commands from a connection that has not logged in are
    // listed too.
    commands_.push_back(words[0]);
    if (words[0] == "toc2_login") {
        login(peer, words);
        return;
    }
    if (peer.member.empty()) {
        return;
    }
    // The lookup cannot miss: login() claims only keys found in accounts_, and nothing here erases
    // an account.
    Account& me = accounts_.at(peer.member);
    if (words[0] == "toc_init_done") {
        cameOnline(peer);
    } else if ((words[0] == "toc2_send_im_enc" || words[0] == "toc2_send_im") && words.size() >= 3) {
        const std::string to = key(words[1]);
        const bool automatic = words.back() == "auto";
        // toc2_send_im_enc name "F" U en "message" [auto]; toc2_send_im name "message" [auto]
        const std::size_t at = words[0] == "toc2_send_im_enc" ? 5 : 2;
        // Three words are enough for toc2_send_im, but the encoded form keeps its message at index
        // 5 and so needs six.
        if (words.size() <= at) {
            line(peer, "ERROR:911");
            return;
        }
        const std::string& message = words[at];
        if (const auto buddy = accounts_.find(to); buddy != accounts_.end() && buddy->second.answers) {
            // Never an answer to an away message, so that two answering ends never talk in a loop.
            if (!automatic) {
                // The answer is worked out now and only its delivery waits. The member is captured
                // by name and looked up again when the timer fires, because the connection may
                // have closed by then; an empty answer sends nothing.
                QTimer::singleShot(tocAnswerDelayMs, this,
                                   [this, member = peer.member, from = buddy->second.name,
                                    answer = buddy->second.answers(message)] {
                                       if (Peer* back = peerOf(member); back != nullptr && !answer.empty()) {
                                           line(*back, "IM_IN2:" + from + ":F:F:" + answer);
                                       }
                                   });
            }
            return;
        }
        Peer* target = peerOf(to);
        // A member who has logged in but not yet sent toc_init_done has a connection but is not
        // online, and counts as unavailable here.
        if (target == nullptr || !accounts_.contains(to) || !accounts_.at(to).online) {
            line(peer, "ERROR:901:" + words[1]);
            return;
        }
        line(*target, "IM_IN2:" + me.name + ":" + (automatic ? "T" : "F") + ":F:" + message);
    } else if (words[0] == "toc2_client_event" && words.size() >= 3) {
        if (Peer* target = peerOf(key(words[1]))) {
            line(*target, "CLIENT_EVENT2:" + me.name + ":" + words[2]);
        }
    } else if (words[0] == "toc2_new_buddies" && words.size() >= 2) {
        // "{g:Group\nb:name\n}": each buddy goes into the group named before it.
        std::string group;
        // For "{g:Work\nb:ann\n}" the first entry sets the group to Work, the second sends
        // INSERTED2:b:ann::Work, and the closing brace matches neither test. The account's own
        // groups stay unchanged, so watchers() still goes by those given to addAccount().
        std::size_t start = 0;
        const std::string& list = words[1];
        while (start < list.size()) {
            const auto end = list.find('\n', start);
            const std::string entry =
                list.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = end == std::string::npos ? list.size() : end + 1;
            if (entry.starts_with("{g:") || entry.starts_with("g:")) {
                group = entry.substr(entry.find(':') + 1);
            } else if (entry.starts_with("b:")) {
                const std::string buddy = entry.substr(2);
                line(peer, "INSERTED2:b:" + buddy + "::" + group);
            }
        }
    } else if (words[0] == "toc2_remove_buddy" && words.size() >= 3) {
        line(peer, "DELETED2:b:" + words[1] + "::" + words.back());
    } else if (words[0] == "toc_set_away") {
        // Without a text the away message is cleared, which brings the member back; watchers get
        // the new presence either way.
        me.awayMessage = words.size() >= 2 ? words[1] : std::string();
        for (const std::string& watcher : watchers(peer.member)) {
            if (Peer* other = peerOf(watcher)) {
                line(*other, presence(me));
            }
        }
    } else if (words[0] == "toc_set_info" && words.size() >= 2) {
        me.profile = words[1];
    } else if (words[0] == "toc_get_info" && words.size() >= 2) {
        // When set, this function replaces the normal reply entirely, and an empty result leaves
        // the request unanswered.
        if (infoAnswer_) {
            if (const auto answer = infoAnswer_(words[1])) {
                line(peer, *answer);
            }
            return;
        }
        const auto wanted = accounts_.find(key(words[1]));
        if (wanted == accounts_.end() || !wanted->second.online) {
            line(peer, "ERROR:901:" + words[1]);
            return;
        }
        // The address is relative and carries the normalised name; answerPage() reads that name
        // back from the user parameter.
        line(peer, "GOTO_URL:profile:info?user=" + key(words[1]));
    }
}

void LoopbackTOCServer::login(Peer& peer, const std::vector<std::string>& words) {
    // toc2_login host port name roasted language version 160 country "" "" 3 0 30303 -kentucky -utf8 code
    const auto account = words.size() >= 4 ? accounts_.find(key(words[3])) : accounts_.end();
    // Stays 0 when the last word is not a number.
    int64_t given = 0;
    if (!words.empty()) {
        std::from_chars(words.back().data(), words.back().data() + words.back().size(), given);
    }
    // Seventeen is the word count of the command above, with the empty quoted words included. The
    // length and account tests must come first, as the later ones read words[4] and the account
    // found.
    const bool right = words.size() >= 17 && words[1] == authorizerHost_ && account != accounts_.end() &&
                       words[4] == roasted(account->second.password) &&
                       given == code(account->second.name, account->second.password);
    if (!right) {
        ++refusals_;
        line(peer, "ERROR:980");
        peer.socket->disconnectFromHost();
        return;
    }
    // Ties the connection to the member, but the account is not marked online until toc_init_done
    // arrives.
    claim(peer, account->first);
    line(peer, "SIGN_ON:TOC2.0");
    line(peer, "NICK:" + account->second.name);
    // The exchange empties the list, so these lines go to one login only.
    for (const std::string& early : std::exchange(beforeConfig_, {})) {
        line(peer, early);
    }
    // A group Work holding ann becomes "CONFIG2:g:Work\nb:ann\ndone:\n".
    std::string config = "CONFIG2:";
    for (const Group& group : account->second.groups) {
        config += "g:" + group.name + "\n";
        for (const std::string& buddy : group.buddies) {
            config += "b:" + buddy + "\n";
        }
    }
    config += "done:\n";
    // Holds back one login's configuration: the flag resets itself, and the text waits under the
    // member's name for releaseConfig().
    if (std::exchange(holdConfig_, false)) {
        heldConfig_ = {peer.member, std::move(config)};
        return;
    }
    line(peer, config);
}

// Sends the held configuration at most once, to whatever connection the member has now; with
// nothing held it does nothing.
void LoopbackTOCServer::releaseConfig() {
    auto [member, config] = std::exchange(heldConfig_, {});
    if (!member.empty()) {
        inject(member, config);
    }
}

// An online, present Ann gives "UPDATE_BUDDY2:Ann:T:0:<since>:0: O :0"; with an away message the
// part after the last 0: reads " OU" instead of " O ".
std::string LoopbackTOCServer::presence(const Account& account) const {
    return "UPDATE_BUDDY2:" + account.name + ":" + (account.online ? "T" : "F") +
           ":0:" + std::to_string(account.onlineSince) + ":0: O" + (account.awayMessage.empty() ? " " : "U") +
           ":0";
}

// Finds the online accounts that list the member, who must be given in normalised form. Listed
// names are normalised before comparing, and the break keeps an account from appearing twice when
// several of its groups hold the member.
std::vector<std::string> LoopbackTOCServer::watchers(const std::string& member) const {
    std::vector<std::string> out;
    for (const auto& [name, account] : accounts_) {
        if (name == member || !account.online) {
            continue;
        }
        for (const Group& group : account.groups) {
            if (std::any_of(group.buddies.begin(), group.buddies.end(),
                            [&](const std::string& buddy) { return key(buddy) == member; })) {
                out.push_back(name);
                break;
            }
        }
    }
    return out;
}

void LoopbackTOCServer::cameOnline(Peer& peer) {
    Account& me = accounts_.at(peer.member);
    // Set before any presence is sent, since presence() takes its T or F and the sign-on time from
    // the account.
    me.online = true;
    me.onlineSince = static_cast<uint32_t>(QDateTime::currentSecsSinceEpoch());
    for (const Group& group : me.groups) {
        for (const std::string& buddy : group.buddies) {
            const auto other = accounts_.find(key(buddy));
            if (other != accounts_.end() && other->second.online) {
                line(peer, presence(other->second));
            }
        }
    }
    for (const std::string& watcher : watchers(peer.member)) {
        if (Peer* other = peerOf(watcher)) {
            line(*other, presence(me));
        }
    }
}

// Does nothing for a member who never finished signing on, whose arrival was not announced. The
// online flag is cleared before watchers are told, so they read F, and the away message is dropped
// so the next sign-on starts without it.
void LoopbackTOCServer::left(const std::string& member) {
    const auto account = accounts_.find(member);
    if (account == accounts_.end() || !account->second.online) {
        return;
    }
    account->second.online = false;
    account->second.awayMessage.clear();
    for (const std::string& watcher : watchers(member)) {
        if (Peer* other = peerOf(watcher)) {
            line(*other, presence(account->second));
        }
    }
}

// Takes the second part of a request line such as "GET /info?user=ann HTTP/1.0" and uses only its
// user parameter, whatever the path. A known account gets its page even while offline; an unknown
// one gets a 404 with an empty body.
void LoopbackTOCServer::answerPage(Peer& peer) {
    const QByteArray request = peer.buffer.left(peer.buffer.indexOf("\r\n"));
    pageRequests_.push_back(request.toStdString());
    const QList<QByteArray> parts = request.split(' ');
    const QUrl url(QString::fromLatin1(parts.size() > 1 ? parts[1] : QByteArray()));
    const std::string name = QUrlQuery(url).queryItemValue("user").toStdString();
    const auto account = accounts_.find(key(name));
    QByteArray body;
    QByteArray status = "404 Not Found";
    if (account != accounts_.end()) {
        status = "200 OK";
        body = QByteArray::fromStdString("<HTML><BODY>Username: <B>" + account->second.name +
                                         "</B><BR>\n<HR>" + account->second.profile + "</BODY></HTML>");
    }
    peer.socket->write("HTTP/1.0 " + status + "\r\nContent-Type: text/html\r\nContent-Length: " +
                       QByteArray::number(body.size()) + "\r\n\r\n" + body);
    // Qt writes out what is still pending before it closes the connection, so the page is not cut
    // short.
    peer.socket->disconnectFromHost();
}

} // namespace velmorin::aimtest
