#pragma once
// A request of the member's whose window or alert comes up when the answer does (a group chat joined or
// made, a room made, a stranger found to chat with, a skin installed): what the answer puts up is the
// member's, with the keys, only while nothing they did since says otherwise (a key, a click, another
// window, another program); else it comes up quietly and asks for attention. Taken as the member asks,
// judged as the answer comes.
#include "clientkit/session/window_opening.hpp"

namespace velmorin {

class MemberRequest {
public:
    // From the key or click that asked. It is also the member's latest request, which an answer the
    // session opens by itself (`WindowOpening::byAnswer`) is judged by.
    static MemberRequest now();

    WindowOpening opening() const;
    // `byAnswer` judged by the member's latest request; the others as they are.
    static WindowOpening judged(WindowOpening opening);

private:
    explicit MemberRequest(unsigned moves) : moves_(moves) {}

    unsigned moves_;
};

} // namespace velmorin
