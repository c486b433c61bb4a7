#pragma once
// The settings window: one tab per pane, each with its title and symbol. Panes of later work are
// empty pages until they arrive.
#include <QTabWidget>

#include <functional>
#include <string_view>
#include <vector>

namespace velmorin {

class ChatClient;
class UserDefaults;

struct SettingsPane {
    QString title;
    std::string_view symbol;
    std::function<QWidget*(ChatClient&, UserDefaults&)> make;

    static const std::vector<SettingsPane>& all();
};

class SettingsWindow : public QTabWidget {
    Q_OBJECT

public:
    SettingsWindow(ChatClient& client, UserDefaults& defaults, QWidget* parent = nullptr);
};

} // namespace velmorin
