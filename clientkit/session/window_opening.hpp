#pragma once
// Who a window is opened for: the member, who asked for it and types into it, or the session on its
// own (a message, a buzz, a chat line, windows coming back at sign-on), whose window must not take the
// keyboard from where the member is typing; or the answer to a request of the member's, which is theirs
// only while they haven't moved on since they asked (the windows judge that).
namespace velmorin {

enum class WindowOpening { byMember, bySession, byAnswer };

} // namespace velmorin
