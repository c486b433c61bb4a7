/*
 * Builds the settings window from one static table of panes, in which an entry holds a title, a
 * symbol and a function that makes the page. The constructor walks the table once and makes an
 * action, a button and a page per entry; an entry's place in the table is also its page's index in
 * the stack. Triggering an action, by its button or through showPane(), switches the page, the
 * window title and, where needed, the keyboard focus. The title doubles as the object name of page
 * and action, which both look-ups by title rest on.
 */
#include "app/shell/settings_window.hpp"

#include "app/account/privacy_settings_pane.hpp"
#include "app/appearance/appearance_settings_pane.hpp"
#include "app/appearance/locker_summary.hpp"
#include "app/frame/settings_form.hpp"
#include "app/outside/accounts_settings_view.hpp"
#include "app/platform/app_updater.hpp"
#include "app/shell/advanced_settings_pane.hpp"
#include "app/shell/chat_log_settings_pane.hpp"
#include "app/shell/general_settings_pane.hpp"
#include "app/sounds/sound_settings_pane.hpp"
#include "app/widgets/layout/flow_layout.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "clientkit/appearance/appearance_store.hpp"
#include "clientkit/locker/locker_sync.hpp"
#include "clientkit/session/models/encryption.hpp"

#include <QActionGroup>
#include <QApplication>
#include <QEvent>
#include <QPalette>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <vector>

namespace velmorin {

const std::vector<SettingsPane>& SettingsPane::all() {
    // The order here is the order of the buttons, and the first entry is the page the window opens
    // on. The makers capture nothing and take what differs between windows from the context, so
    // one table serves every window.
    static const std::vector<SettingsPane> panes{
        {"General", "gearshape", [](SettingsPaneContext& c) { return new GeneralSettingsPane(c.defaults); }},
        {"Appearance", "paintpalette",
         [](SettingsPaneContext&) {
             return new AppearanceSettingsPane(AppearanceStore::shared(),
                                               new LockerSummary(LockerSync::shared(), true));
         }},
        {"Sounds", "speaker.wave.2",
         [](SettingsPaneContext& c) { return new SoundSettingsPane(c.defaults, LockerSync::shared()); }},
        {"Chat Logs", "doc.text",
         [](SettingsPaneContext& c) {
             return new ChatLogSettingsPane(c.models.encryption, c.defaults, c.openWindow);
         }},
        {"Privacy & Account", "hand.raised",
         [](SettingsPaneContext& c) { return new PrivacySettingsPane(c.models.privacy); }},
        {"Accounts", "person.2.badge.gearshape",
         [](SettingsPaneContext& c) { return new AccountsSettingsView(c.networks); }},
        {"Advanced", "gearshape.2",
         [](SettingsPaneContext& c) {
             return new AdvancedSettingsPane(c.models.connection, AppUpdater::shared());
         }},
    };
    return panes;
}

SettingsWindow::SettingsWindow(SettingsModels models, UserDefaults& defaults,
                               std::function<void(const std::string&)> openWindow, Networks& networks,
                               QWidget* parent)
    : QWidget(parent), pages_(new QWidget), stack_(new QStackedWidget) {
    setObjectName("settingsWindow");
    pages_->setObjectName("settingsPages");
    auto* buttons = new FlowLayout(0, pages_);
    buttons->setContentsMargins(4, 4, 4, 4);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pages_, 0, Qt::AlignHCenter);
    layout->addWidget(stack_, 1);

    auto* group = new QActionGroup(this);
    // This context ends with the constructor, while the makers get it by reference: a pane may
    // keep what the context refers to, but not a reference to the context itself.
    SettingsPaneContext context{std::move(models), defaults, std::move(openWindow), networks};
    // The pages join the window after the page buttons have, so that Tab meets the buttons first.
    std::vector<QWidget*> made;
    for (const SettingsPane& pane : SettingsPane::all()) {
        QWidget* page = pane.make(context);
        page->setObjectName(pane.title);
        // Taken before the push, so the first page gets 0 and the second 1, the numbers the stack
        // gives when the later loop adds the pages in the same order.
        const int index = static_cast<int>(made.size());
        made.push_back(page);
        // An action's text takes "&" as a mnemonic marker; the titles mean the character itself.
        auto* action = new QAction(Symbols::icon(pane.symbol, QPalette::WindowText),
                                   QString(pane.title).replace('&', "&&"), pages_);
        action->setObjectName(pane.title);
        action->setCheckable(true);
        // A QActionGroup is exclusive by default, so checking one page's action unchecks the one
        // before.
        group->addAction(action);
        pages_->addAction(action);
        auto* button = new QToolButton(pages_);
        button->setDefaultAction(action);
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setIconSize(QSize(24, 24));
        button->setAutoRaise(true);
        // The pages are in no menu: their buttons are the window's first stops.
        button->setFocusPolicy(Qt::TabFocus);
        buttons->addWidget(button);
        connect(action, &QAction::triggered, this, [this, index, title = pane.title, button] {
            // The keys follow the page chosen: left on another page's button, or in the page that goes,
            // their ring would mark a page no longer shown.
            const QWidget* keys = window()->focusWidget();
            // Focus that stands elsewhere in the window, on neither a page button nor a page, is
            // left where it is.
            const bool follow = keys != nullptr && (pages_->isAncestorOf(keys) || stack_->isAncestorOf(keys));
            stack_->setCurrentIndex(index);
            setWindowTitle(title);
            if (follow) {
                button->setFocus(Qt::OtherFocusReason);
            }
        });
    }
    for (QWidget* page : made) {
        stack_->addWidget(scrollingPage(page));
    }
    // setChecked() does not emit triggered, so the handler above does not run. The stack already
    // shows its first page, the first widget added being made current, and the title has to be set
    // here.
    group->actions().front()->setChecked(true);
    setWindowTitle(SettingsPane::all().front().title);
}

void SettingsWindow::showPane(const QString& title) {
    for (QAction* action : pages_->actions()) {
        // The object name keeps the plain title, "Privacy & Account", where the action's text
        // holds "&&". A title that matches no page changes nothing.
        if (action->objectName() == title) {
            action->trigger();
        }
    }
}

QWidget* SettingsWindow::pane(const QString& title) const {
    // The search has to go deep because the pages sit inside their scrolling wrappers. The action
    // of the same name is no QWidget and is passed over; an unknown title gives null.
    return findChild<QWidget*>(title, Qt::FindChildrenRecursively);
}

} // namespace velmorin
