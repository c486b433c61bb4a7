/*
 * Lays out an outside window and finds its connection, and the returned pointer tells the caller
 * which case it has: null means the column already holds its one label, otherwise the column is
 * empty and ready to be filled.
 */
#include "app/outside/network_window_start.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/wrapping_label.hpp"

#include "clientkit/outside/networks.hpp"

#include <QLabel>
#include <QVBoxLayout>

namespace velmorin {

NetworkConnection* startNetworkWindow(QWidget& window, Networks& networks, const NetworkTarget& target) {
    // A target without an account ID and an ID without a connection both end as null, so both get
    // the same words.
    NetworkConnection* connection = target.accountID ? networks.connection(*target.accountID) : nullptr;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (connection == nullptr) {
        // As high as its lines at whatever width the window is narrowed to.
        auto* gone = new WrappingLabel(qs(NetworkIMRules::goneText));
        gone->setObjectName(QStringLiteral("goneText"));
        gone->setAlignment(Qt::AlignCenter);
        gone->setWordWrap(true);
        gone->setForegroundRole(QPalette::PlaceholderText);
        layout->addWidget(gone);
    }
    return connection;
}

} // namespace velmorin
