#pragma once
// What the admin window and its panes are given of the session: the operators' model (queries,
// actions, the operator flag, the service's own account), the account (its number), the session for
// its state and the host it signed on to, and the timers that bound the wait for an answer.
namespace velmorin {

class Account;
class ChatClient;
class Operators;
class Timers;

struct AdminModels {
    Operators& operators;
    Account& account;
    // Read for its state, its state signal and its server's host only.
    const ChatClient& session;
    Timers& timers;
};

} // namespace velmorin
