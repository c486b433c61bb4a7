#pragma once
// The main window's content while signed on: the member's header, the session's notices, the
// sectioned buddy list, the statistics line, the tour card and the toolbar. Its sheets and prompts are
// rows of a sheet table (buddy_list_sheets.cpp), shown one at a time.
#include "app/buddylist/menu_item.hpp"
#include "app/widgets/time/once_per_turn.hpp"
#include "clientkit/reports/report_target.hpp"
#include "clientkit/session/records/waiting_conversations.hpp"

#include <QModelIndex>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <set>
#include <string>
#include <vector>

class QLabel;
class QTimer;
class QTreeView;
class QVBoxLayout;

namespace velmorin {

class Account;
class Apps;
class BuddyList;
class BuddyListModel;
class BuddyListSource;
class BuddyListToolbar;
class ConnectionStatus;
class Conversations;
class GroupChats;
class MyHeader;
class NewDeviceBanner;
class Operators;
class SessionControls;
class SheetTable;
class Networks;
class Uploads;
class UserDefaults;
class WindowRegistry;
class SentenceLabel;
struct MenuFacts;
struct MyStatusFacts;
struct SheetRow;
struct ToolbarFacts;

class BuddyListWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr std::string_view awayMessageKey = "awayMessage";
    static constexpr std::string_view collapsedGroupsKey = "collapsedGroups";
    static constexpr std::string_view defaultAwayMessage = "brb, microwaving a snack";

    // The session's models the window shows and asks.
    struct Models {
        BuddyList& buddyList;
        Account& account;
        Apps& apps;
        Operators& operators;
        Conversations& conversations;
        Uploads& uploads;
        GroupChats& groupChats;
        // The connection and its banner, the server's capabilities and statistics.
        const ConnectionStatus& connection;
        // Sign-off, the last error, the tour, and the adds and shares waiting for this window.
        SessionControls& session;
    };

    BuddyListWindow(Models models, Networks& networks, UserDefaults& defaults, WindowRegistry& windows,
                    QWidget* parent = nullptr);
    ~BuddyListWindow() override;

    BuddyListModel& model() const { return *model_; }
    QTreeView& tree() const { return *ui_.tree; }
    BuddyListToolbar& toolbar() const { return *ui_.toolbar; }
    // The sheet or prompt on screen, if any.
    QWidget* sheet() const;
    // The window's sheets, one row each.
    SheetTable& sheets() const { return *sheets_; }
    // The menu a section header or row would open now.
    std::vector<MenuItem> menuAt(const QModelIndex& index);
    const std::optional<ReportTarget>& reporting() const { return reporting_; }

    // Carries out what a menu, the toolbar or the header asks for (buddy_list_perform.cpp).
    void perform(const BuddyListCommand& command);

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Widgets {
        MyHeader* header;
        QVBoxLayout* reconnectingSlot;
        QWidget* errorStrip;
        SentenceLabel* errorText;
        QVBoxLayout* deviceBannerSlot;
        QVBoxLayout* alertsSlot;
        // Under the banners, how many alerts newer ones pushed out.
        QLabel* alertsLetGo;
        QTreeView* tree;
        QLabel* stats;
        QVBoxLayout* tourSlot;
        BuddyListToolbar* toolbar;
    };

    Widgets buildWidgets();
    QWidget* buildErrorStrip(Widgets& ui);
    QLabel* buildStats();
    QTreeView* buildList();
    // A line for each signal of the models the window shows.
    void followModels();
    // Where the window is in its life: made, then on screen once, when it chooses a buddy.
    enum class Lifecycle { made, shown };
    void settingChanged(const QString& key);
    // A double click, or Return on the current row: a buddy's IM, or what the row holds.
    void openRow(const QModelIndex& index);
    void showSections();
    void chooseFirstBuddy();
    // Changes are gathered and applied once per turn of the event loop, so that a flood of presences
    // costs one pass: a buddy's row is redrawn in place or moved between the sections it leaves and
    // joins, and the sections are computed again only when the groups change or that can't tell.
    static constexpr std::size_t maxMovesPerTurn = 64;
    void buddyChanged(const std::string& key);
    void waitingChanged();
    void sectionsChanged();
    void applyChanges();
    void applyChangedRows();
    // The row the member is on, by identity, and whether they chose it (it shows selected).
    struct CurrentRow {
        QString id;
        bool isSection = false;
        bool chosen = false;
    };
    CurrentRow currentRow() const;
    // Puts the member back on their row after the server's changes moved it: Qt puts the current row
    // on a neighbour or the section above when the row is taken out, even to move it.
    void keepCurrentRow(const CurrentRow& before);
    void syncExpansion();
    // Puts a view on each outside account's block and has the list measure it again.
    void placeNetworkBlocks();
    // Puts the group chats' own widget on their section and has the list measure it again.
    void placeGroupChats();
    void toggleSection(const QModelIndex& index);
    void showErrorStrip();
    void showReconnecting();
    void showLiveAlerts();
    void showDeviceBanner();
    void showStats();
    void showTour();
    void showToolbar();
    void handlePendingLink();
    void updateSheets();
    std::vector<SheetRow> sheetRows();
    void renameConfirmed(const std::string& old, const std::string& to);
    PerformCommand performer();
    std::string awayMessage() const;
    MyStatusFacts statusFacts() const;
    ToolbarFacts toolbarFacts() const;

    Models models_;
    Networks& networks_;
    UserDefaults& defaults_;
    WindowRegistry& windows_;
    BuddyListSource* source_;
    BuddyListModel* model_;
    Widgets ui_;
    // A welcome changes the name, the apps and the capabilities at once: the toolbar follows them once.
    OncePerTurn toolbarLater_;
    QWidget* reconnecting_ = nullptr;
    NewDeviceBanner* deviceBanner_ = nullptr;

    // What the sheets show.
    SheetTable* sheets_ = nullptr;
    QTimer* challengeRunsOut_ = nullptr;
    std::string addPrefill_;
    // The name of an add link another program handed over, whose sheet waits for the member.
    std::string handedAddPrefill_;
    // The share of a gallery link taken from the session's list, shown or waiting to be.
    std::optional<std::string> galleryShare_;
    std::optional<std::string> renaming_;
    std::string renameTo_;
    std::optional<ReportTarget> reporting_;
    QPointer<NetworkConnection> addingNetworkBuddy_;
    std::optional<std::string> addingNetworkGroup_;

    std::set<std::string> changedBuddies_;
    // The conversations whose rows show them waiting, by what they are: as many as wait, which the
    // session bounds.
    std::set<WaitingConversation> shownWaiting_;
    bool sectionsStale_ = false;
    bool changesQueued_ = false;
    Lifecycle lifecycle_ = Lifecycle::made;
};

} // namespace velmorin
