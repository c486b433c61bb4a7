#pragma once
// The settings window: a row of pages above the current pane, each page a button with its title and
// symbol; a face too wide for the window (a skin's large one) wraps the row rather than hiding a page.
// Panes of later work are empty pages until they arrive. Tall panes scroll.
#include "app/account/privacy_settings_pane.hpp"

#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QStackedWidget;

namespace velmorin {

class ConnectionStatus;
class Encryption;
class Networks;
class UserDefaults;

// The session's models the panes show.
struct SettingsModels {
    Encryption& encryption;
    PrivacySettingsPane::Models privacy;
    const ConnectionStatus& connection;
};

struct SettingsPaneContext {
    SettingsModels models;
    UserDefaults& defaults;
    std::function<void(const std::string&)> openWindow; // by window kind
    Networks& networks;
};

struct SettingsPane {
    QString title;
    std::string_view symbol;
    std::function<QWidget*(SettingsPaneContext&)> make;

    static const std::vector<SettingsPane>& all();
};

class SettingsWindow : public QWidget {
    Q_OBJECT

public:
    SettingsWindow(SettingsModels models, UserDefaults& defaults,
                   std::function<void(const std::string&)> openWindow, Networks& networks,
                   QWidget* parent = nullptr);

    // Shows the page with this title.
    void showPane(const QString& title);
    QWidget* pane(const QString& title) const;

private:
    // The page buttons stand here, the pages' actions with them.
    QWidget* pages_;
    QStackedWidget* stack_;
};

} // namespace velmorin
