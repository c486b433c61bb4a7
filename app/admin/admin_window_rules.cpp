/*
 * Decides from the connection state and the operator flag which gate applies, and words the closed
 * view for a gate. The functions keep no state, so the same input gives the same answer each time.
 */
#include "app/admin/admin_window_rules.hpp"

#include "app/frame/reconnecting_banner.hpp"
#include "app/widgets/text/std_text.hpp"

namespace velmorin::AdminWindowRules {

AdminPane shown(std::optional<AdminPane> selected) {
    return selected.value_or(AdminPane::reports);
}

Gate gate(ConnectionStatus::State state, bool isOperator) {
    switch (state) {
    case ConnectionStatus::State::signedOn:
        return isOperator ? Gate::panel : Gate::notOperator;
    case ConnectionStatus::State::reconnecting:
        // A reconnecting session without the operator flag gets signedOff, so its text asks for an
        // operator sign-on instead of promising that the panel will return.
        return isOperator ? Gate::reconnecting : Gate::signedOff;
    case ConnectionStatus::State::signedOff:
    case ConnectionStatus::State::connecting:
        return Gate::signedOff;
    }
    // Reached only by a value outside the enumerators; such a state keeps the panel closed.
    return Gate::signedOff;
}

Closed closed(Gate gate) {
    const QString operatorsOnly = QStringLiteral("Operators Only");
    constexpr std::string_view lock = "lock.shield";
    switch (gate) {
    case Gate::notOperator:
        return {
            operatorsOnly, lock,
            QStringLiteral("This account isn't one of this server's operators. The server's owner can make "
                           "it one with <code>velmorind admin grant</code>.")};
    case Gate::reconnecting:
        return {qs(ReconnectingBanner::reconnectingText), "arrow.triangle.2.circlepath",
                QStringLiteral("The admin panel comes back once you're signed on again.")};
    // The panel gate borrows the signed-off text, so each gate has words.
    case Gate::signedOff:
    case Gate::panel:
        return {operatorsOnly, lock, QStringLiteral("Sign on as an operator to use the admin panel.")};
    }
    return {};
}

} // namespace velmorin::AdminWindowRules
