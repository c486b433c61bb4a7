#pragma once
// The main window's content: the sign-on form until the session is signed on, then the buddy list, under
// the notices of the files the app keeps.
// It receives the links and files the desktop opens, gives the session the callbacks that open
// windows, and shows one sheet at a time: the trust question, a buddy request, an operator notice.
#include "app/buddylist/buddy_list_window.hpp"
#include "app/shell/main_window_rules.hpp"
#include "app/shell/sign_on_form.hpp"
#include "app/widgets/desktop/link_warning.hpp"

#include <QPointer>
#include <QWidget>

#include <QDialog>

#include <vector>

class QVBoxLayout;

namespace velmorin {

class Apps;
class BuddyList;
class ConnectionStatus;
class Conversations;
class Encryption;
class HandedItems;
class Networks;
class Operators;
class SessionControls;
class SheetTable;
struct SheetRow;
class UserDefaults;
class WindowRegistry;

class MainWindow : public QWidget {
    Q_OBJECT

public:
    // What the window shows and asks: the connection's state, the session's certificate question and
    // window openers, the requests and notices its sheets show, and the models of its two contents.
    struct Models {
        const ConnectionStatus& connection;
        SessionControls& session;
        BuddyList& buddyList;
        Operators& operators;
        Encryption& encryption;
        Apps& apps;
        Conversations& conversations;
        // The signed-on server, for the gate of the links an app offers.
        LinkWarning::ServerSource server;
        SignOnForm::Models signOnForm;
        BuddyListWindow::Models buddyListWindow;
    };

    // The outside-network store is the registry's.
    MainWindow(Models models, UserDefaults& defaults, WindowRegistry& windows, QWidget* parent = nullptr);

    // A link or file handed to the client: shown once no sheet is up on the window (handed_items.hpp).
    void openURL(const QUrl& url);
    QWidget* content() const { return content_; }
    QDialog* sheet() const;
    // The window's own sheets, one row each; the buddy list adds its own over the same window.
    SheetTable& sheets() const { return *sheets_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showContent();
    void installWindowCallbacks();
    std::vector<SheetRow> sheetRows();
    void showURL(const QUrl& url);

    Models models_;
    UserDefaults& defaults_;
    WindowRegistry& windows_;
    QVBoxLayout* layout_;
    Networks& networks_;
    QWidget* content_ = nullptr;
    std::optional<MainWindowRules::Content> shown_;
    SheetTable* sheets_ = nullptr;
    HandedItems* handed_ = nullptr;
};

} // namespace velmorin
