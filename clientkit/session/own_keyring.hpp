#pragma once
// The keyring accounts one sign-on may touch. The one of the name typed holds what the member typed
// with it; the account's other names (its name as the server spells it, its member number) are the
// server's word, so an item under one of them is this account's only while it holds nothing that the
// typed account's item doesn't: a copy this account's sign-ons filed there, or nothing at all. An item
// another account on this computer keeps under a number or a name the server hands out is never
// replaced or deleted.
//
// Read on the keyring's worker only, in the jobs' order: a rename's move changes which account the
// typed password lives under, and every later job of the sign-on sees the change in turn.
#include "protocol/keeping/kept.hpp"

#include <memory>
#include <string>
#include <vector>

namespace velmorin {

class OwnKeyring {
public:
    OwnKeyring() = default;
    OwnKeyring(std::shared_ptr<std::string> typed, std::vector<std::string> others);

    // The account the typed password is filed under.
    const std::string& typed() const { return *typed_; }
    // The typed account first, then the other names' accounts that hold nothing of another account's.
    std::vector<std::string> mine() const;
    // The welcome named another account than the one typed, or no number: only the typed one is kept.
    bool onlyTyped() const { return others_.empty(); }
    // Moves the typed account's items, or another name's that is this account's, from `from` to `to`
    // when `to` holds nothing; otherwise both stay as they are and the log says why. The typed account
    // follows a move. False only when the items `to` holds kept this account's under `from`.
    bool move(const std::string& from, const std::string& to) const;

private:
    std::shared_ptr<std::string> typed_ = std::make_shared<std::string>();
    // The welcome's names for the account, given whole at the sign-on.
    Keeping::ReplacedWhole<std::vector<std::string>> others_;
};

} // namespace velmorin
