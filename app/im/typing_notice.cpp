/*
 * Decides when typing notices are due, from the last reported state and the account it began
 * under.
 */
#include "app/im/typing_notice.hpp"

#include "clientkit/session/models/account.hpp"

namespace velmorin {

bool TypingNotice::changed(bool typing) {
    // A repeated state tells nothing, and as_ keeps the account that started the notice.
    if (typing == typing_) {
        return false;
    }
    typing_ = typing;
    if (typing) {
        as_ = account_.accountNumber();
        return true;
    }
    return as_ == account_.accountNumber();
}

bool TypingNotice::stopsOnClose() const {
    return typing_ && as_ == account_.accountNumber();
}

} // namespace velmorin
