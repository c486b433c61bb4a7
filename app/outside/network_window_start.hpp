#pragma once
// How the outside IM and info windows begin: a column without margins, and the connection their target
// names; when it names none, the column holds only the words that say the account is gone.
#include "app/outside/network_window_rules.hpp"

class QWidget;

namespace velmorin {

class NetworkConnection;
class Networks;

NetworkConnection* startNetworkWindow(QWidget& window, Networks& networks, const NetworkTarget& target);

} // namespace velmorin
