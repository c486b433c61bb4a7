#pragma once
// The main window's content: the sign-on form until the session is signed on, then the buddy list, under
// the notices of the files the app keeps.
// It receives the links and files the desktop opens, gives the session the callbacks that open
// windows, and shows one sheet at a time: the trust question, a buddy request, an operator notice.
#include "app/shell/main_window_rules.hpp"

#include <QPointer>
#include <QWidget>

#include <QDialog>

#include <vector>

class QVBoxLayout;

namespace velmorin {

class Networks;
class HandedItems;
class SheetTable;
struct SheetRow;
class UserDefaults;
class WindowRegistry;

class MainWindow : public QWidget {
    Q_OBJECT

public:
    // The outside-network store is the registry's.
    MainWindow(ChatClient& client, UserDefaults& defaults, WindowRegistry& windows, QWidget* parent = nullptr);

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

    ChatClient& client_;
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
