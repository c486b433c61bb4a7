#pragma once
// How the encryption lock and its details read for a conversation's status, without a widget.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/e2e/client/e2e_states.hpp"

#include <QString>

#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

struct LockLook {
    std::string_view symbol;
    // Of the white the lock is drawn in.
    double opacity;
    QString tooltip;

    bool operator==(const LockLook&) const = default;
};

namespace LockRules {

// Nothing for a status the session can't tell yet: no button and no space.
std::optional<LockLook> look(E2EStatus status);

struct Details {
    std::string_view symbol;
    QString heading;
    Sentence paragraph;
    // The comparison under a safety number; encrypted conversations only.
    std::optional<Sentence> comparison;
};
// The texts of the details, the buddy's name an outside piece of them.
Details details(E2EStatus status, const std::string& name);

} // namespace LockRules
} // namespace velmorin
