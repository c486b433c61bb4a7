#include "app/admin/admin_window_rules.hpp"

namespace velmorin::AdminWindowRules {

AdminPane shown(std::optional<AdminPane> selected) {
    return selected.value_or(AdminPane::reports);
}

Gate gate(bool signedOn, bool isOperator) {
    if (!signedOn) {
        return Gate::signedOff;
    }
    return isOperator ? Gate::panel : Gate::notOperator;
}

QString closedDescription(Gate gate) {
    switch (gate) {
    case Gate::notOperator:
        return QStringLiteral(
            "This account isn't one of this server's operators. The server's owner can make it one "
            "with <code>velmorind admin grant</code>.");
    case Gate::signedOff:
    case Gate::panel:
        return QStringLiteral("Sign on as an operator to use the admin panel.");
    }
    return {};
}

} // namespace velmorin::AdminWindowRules
