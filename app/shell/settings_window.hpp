#pragma once
// The settings window: a toolbar of pages above the current pane, each page with its title and symbol.
// Panes of later work are empty pages until they arrive. Tall panes scroll.
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class QStackedWidget;
class QToolBar;

namespace velmorin {

class ChatClient;
class Networks;
class UserDefaults;

struct SettingsPaneContext {
    ChatClient& client;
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
    SettingsWindow(ChatClient& client, UserDefaults& defaults, std::function<void(const std::string&)> openWindow,
                   Networks& networks, QWidget* parent = nullptr);

    // Shows the page with this title.
    void showPane(const QString& title);
    QWidget* pane(const QString& title) const;

protected:
    // The overflow button's symbol is the style's, inked anew when the palette turns.
    void changeEvent(QEvent* event) override;

private:
    void reachPagesByTab();
    void inkOverflow();

    QToolBar* pages_;
    QStackedWidget* stack_;
};

} // namespace velmorin
