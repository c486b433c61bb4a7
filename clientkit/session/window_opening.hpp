#pragma once
// Who a window is opened for: the member, who asked for it and types into it, or the session on its
// own (a message, a buzz, a chat line, windows coming back at sign-on), whose window must not take the
// keyboard from where the member is typing.
namespace velmorin {

enum class WindowOpening { byMember, bySession };

} // namespace velmorin
