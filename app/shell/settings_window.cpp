#include "app/shell/settings_window.hpp"

#include "app/widgets/symbols.hpp"

#include <QApplication>
#include <QPalette>

namespace velmorin {
namespace {

QWidget* emptyPane(ChatClient&, UserDefaults&) { return new QWidget; }

} // namespace

const std::vector<SettingsPane>& SettingsPane::all() {
    static const std::vector<SettingsPane> panes{
        {"General", "gearshape", emptyPane},
        {"Appearance", "paintpalette", emptyPane},
        {"Sounds", "speaker.wave.2", emptyPane},
        {"Chat Logs", "doc.text", emptyPane},
        {"Privacy & Account", "hand.raised", emptyPane},
        {"Accounts", "person.2.badge.gearshape", emptyPane},
        {"Advanced", "gearshape.2", emptyPane},
    };
    return panes;
}

SettingsWindow::SettingsWindow(ChatClient& client, UserDefaults& defaults, QWidget* parent) : QTabWidget(parent) {
    setObjectName("settingsTabs");
    setDocumentMode(true);
    const QColor ink = QApplication::palette().color(QPalette::WindowText);
    for (const SettingsPane& pane : SettingsPane::all()) {
        QWidget* page = pane.make(client, defaults);
        page->setObjectName(pane.title);
        // A tab's text takes "&" as a mnemonic marker; the titles mean the character itself.
        addTab(page, Symbols::icon(pane.symbol, ink), QString(pane.title).replace('&', "&&"));
    }
}

} // namespace velmorin
