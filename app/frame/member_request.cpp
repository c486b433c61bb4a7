/*
 * Tells whether a late answer still belongs to the member by counting their moves: now() records
 * the count, opening() compares it with the current one. Asked at 7 and still 7 gives byMember,
 * unless another program holds the keys; at 8 it gives bySession.
 */
#include "app/frame/member_request.hpp"

#include "app/frame/keyboard_focus.hpp"
#include "app/platform/desktop_keys.hpp"

#include <optional>

namespace velmorin {
namespace {

// One slot for the whole program, overwritten by each now() and never emptied; before the first,
// byAnswer is judged bySession.
std::optional<MemberRequest>& latest() {
    static std::optional<MemberRequest> request;
    return request;
}

} // namespace

MemberRequest MemberRequest::now() {
    const MemberRequest request(KeyboardFocus::memberMoves());
    latest() = request;
    return request;
}

WindowOpening MemberRequest::opening() const {
    // Another program may have the keys without a word to this one: the desktop is asked.
    const bool stillHere = KeyboardFocus::memberMoves() == moves_ &&
                           DesktopKeys::holder() != DesktopKeys::Holder::anotherProgram;
    return stillHere ? WindowOpening::byMember : WindowOpening::bySession;
}

WindowOpening MemberRequest::judged(WindowOpening opening) {
    switch (opening) {
    case WindowOpening::byMember:
    case WindowOpening::bySession:
        return opening;
    case WindowOpening::byAnswer:
        return latest() ? latest()->opening() : WindowOpening::bySession;
    }
    return WindowOpening::bySession;
}

} // namespace velmorin
