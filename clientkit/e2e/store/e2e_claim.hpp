#pragma once
// Who asks to open an account's encryption store at a sign-on. The welcome's member number is the
// server's word; the name the member typed, and the password typed with it, are the member's.
#include <functional>
#include <string>

namespace velmorin {

struct E2EClaim {
    // The keyring account of the name typed at sign-on ("<name>@<host>", lower case).
    std::string typed;
    // Whether the keyring's saved password under another keyring account is the one typed now. Asked
    // off the main thread, only of names the store was opened under; the password stays with the caller.
    std::function<bool(const std::string& account)> savedPasswordIsTyped;
};

} // namespace velmorin
