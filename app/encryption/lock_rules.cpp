/*
 * Chooses the symbol and texts for a conversation's encryption status, for the lock itself and for
 * the details behind it. Both functions depend on their arguments alone, and they use the same
 * symbol for the same status, so a change to one should be carried to the other.
 */
#include "app/encryption/lock_rules.hpp"

namespace velmorin::LockRules {

std::optional<LockLook> look(E2EStatus status) {
    switch (status) {
    case E2EStatus::unknown:
        return std::nullopt;
    case E2EStatus::encrypted:
        return LockLook{"lock.fill", 1.0, QStringLiteral("Encrypted end to end")};
    case E2EStatus::plain:
        return LockLook{"lock.open", 0.7, QStringLiteral("Not encrypted")};
    }
    // Reached for a value that has no case above, and treated like unknown: no lock is shown.
    return std::nullopt;
}

Details details(E2EStatus status, const std::string& name) {
    // Everything but encrypted gets the plain texts, unknown included, so nothing is called
    // encrypted unless the status says so.
    if (status == E2EStatus::encrypted) {
        return {.symbol = "lock.fill",
                .heading = QStringLiteral("Encrypted end to end"),
                .paragraph =
                    Sentence::of("Only you and %1 can read these IMs, on the devices you're signed on "
                                 "with. Not even the server's operators can. If you report %2, the "
                                 "lines you include can be checked.",
                                 {name, name}),
                .comparison = Sentence::of("Compare it with %1 in person or on a call. If it matches, nobody "
                                           "is in the middle. It changes when either of you adds a device.",
                                           {name})};
    }
    return {.symbol = "lock.open",
            .heading = QStringLiteral("Not encrypted"),
            .paragraph =
                Sentence::of("%1 isn't using an app that can decrypt, such as a classic AIM client or "
                             "an older Velmorin, so IMs go as they are, and the server can read them.",
                             {name}),
            .comparison = std::nullopt};
}

} // namespace velmorin::LockRules
