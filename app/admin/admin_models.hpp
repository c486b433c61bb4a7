#pragma once
// What the admin window and its panes are given of the session: the operators' model (queries,
// actions, the operator flag, the service's own account), the account (its number), the connection for
// its state and the host it signed on to, the timers that bound the wait for an answer, and the way to
// the host chat with a member.
#include <functional>
#include <string>

namespace velmorin {

class Account;
class ConnectionStatus;
class Operators;
class Timers;

struct AdminModels {
    Operators& operators;
    Account& account;
    const ConnectionStatus& connection;
    Timers& timers;
    // Opens the host chat with a member, by the name as sent; nothing where no window can open.
    std::function<void(const std::string& member)> openHostChat;
    // Opens an app service's page (its review page for pictures); nothing where no app can open.
    std::function<void(const std::string& app, const std::string& link)> openApp;
};

} // namespace velmorin
