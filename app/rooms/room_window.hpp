#pragma once
// The window of one room the member is in: the toolbar, the scene (none in text-only mode), the
// room's conversation with a message entry, and the people column; "Entering room…" until the
// server's answer, "You Left the Room" once the server closed it. It follows the member when a door
// or the server leads them to a room of another name: the window of the new room opens and this one
// closes. It asks about the first prop offer queued when that offer was made in its room. The sheet
// open on it follows the room as the server changes it, and closes once the member is out of it.
#include "app/rooms/room_sheets.hpp"
#include "app/rooms/scene_view.hpp"
#include "app/widgets/desktop/link_warning.hpp"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QMessageBox;
class QPushButton;
class QSplitter;
class QStackedWidget;

namespace velmorin {

class Account;
class BuddyList;
class ChatLog;
class ClosedReasonLabel;
class ComposeDock;
class ComposeField;
class ConnectionStatus;
class LinkWarning;
class Operators;
class PeopleColumn;
class RoomToolbar;
class Rooms;
class Uploads;
class UserDefaults;
class WindowRegistry;

class RoomWindow : public QWidget {
    Q_OBJECT

public:
    struct Models {
        Rooms& rooms;
        BuddyList& buddyList;
        Account& account;
        // Who may run the room and where reports go; the backdrop's uploads, for the room settings.
        Operators& operators;
        Uploads& uploads;
        // The connection's state, for the reconnecting banner, and what its server offers the sheets.
        const ConnectionStatus& connection;
        SceneView::Clock clock;
        // The signed-on server, for the gate of the log's links.
        LinkWarning::ServerSource server;
    };

    // `room` as the member asked for it; the window keys it without regard to case.
    RoomWindow(Models models, UserDefaults& defaults, WindowRegistry& windows, std::string room,
               QWidget* parent = nullptr);
    ~RoomWindow() override;

    // The key the member's room is under now, after walks and renames; none once the window is set
    // aside, when it follows no room.
    std::string currentKey() const;
    // The key the window's own room is under: the one it opened with, or a rename's; none once set aside.
    std::string roomKey() const;
    // Sends the draft to the window's own room.
    void say();
    // Moves to the member's current room's window when it is another.
    void handOff();
    bool isTextOnly() const;
    void setTextOnly(bool on);
    bool editingDoors() const { return editingDoors_; }
    void setEditingDoors(bool on);

    SceneView& scene() const { return *ui_.scene; }
    ChatLog& log() const { return *ui_.log; }
    ComposeField& compose() const { return *ui_.compose; }
    PeopleColumn& people() const { return *ui_.people; }
    RoomToolbar& toolbar() const { return *ui_.toolbar; }
    QWidget& banner() const { return *ui_.banner; }
    QMessageBox* offerAlert() const;
    // Why the room closed, as shown.
    QString closedReason() const;
    // The sheet open now, if any.
    QWidget* sheet() const { return sheet_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Where the window is in its life; it only moves on, down this list. A window set aside gave its
    // room's name to another window (a rename) and follows no room from then on, whatever else happens.
    enum class Lifecycle { entering, in, closing, setAside };
    // The window's pages, in the order of its stack.
    enum class Page { room, closed, entering };
    struct Widgets {
        QStackedWidget* pages;
        // The strip over the room while the session reconnects.
        QWidget* banner;
        QLabel* bannerText;
        QSplitter* columns;
        QSplitter* rows;
        RoomToolbar* toolbar;
        SceneView* scene;
        LinkWarning* links;
        ChatLog* log;
        ComposeField* compose;
        QPushButton* send;
        PeopleColumn* people;
        QLabel* closedTitle;
        ClosedReasonLabel* closedReason;
        // Takes the compose area to a page without the room while it holds a draft.
        std::unique_ptr<ComposeDock> dock;
    };

    Widgets buildWidgets();
    QWidget* buildBanner(Widgets& ui, QWidget* parent);
    QWidget* buildScenePane(Widgets& ui, QWidget* parent);
    QWidget* buildConversationPane(Widgets& ui, QWidget* parent);
    QWidget* buildClosedPage(Widgets& ui);
    QWidget* buildEnteringPage(QWidget* parent);
    void followModels();
    // A slot for a change keyed by room that runs only for this window's room.
    std::function<void(const std::string&)> forThisRoom(void (RoomWindow::*then)());
    void moveTo(Lifecycle next);
    // Shows where the window is: its page, its title and the banner.
    void showLifecycle();

    void refresh();
    // Hands the open sheet the room as it is now, or closes it once the room is gone.
    void followRoom();
    void readLines();
    void linesAppended(const std::string& key, int first, int last);
    void occupantsChanged(const std::string& key);
    void occupantChanged(const std::string& key, const std::string& person);
    void roomRenamed(const std::string& before, const std::string& after);
    // Why this room closed, when that changed.
    void closedChanged();
    void walkedOn();
    void blockedChanged();
    void screenNameChanged();
    void settingChanged(const QString& key);
    void showBalloonSettings();
    void refreshBanner();
    // Shows a page, with the draft where the member can see it and why it waits.
    void showPage(Page page);
    // The top pane with the scene, or the toolbar alone.
    void showTextOnly(bool on);
    void refreshOffer();
    void setAside();
    void drawDoor(const QRectF& rect);
    void report(const ReportTarget& target);
    void openSheet(QWidget* sheet);
    QWidget* hostWindow() const;
    RoomSettingsSheet::Models settingsModels() const;
    // The member's room now, after walks; and the window's own room, which a sheet keeps to: none
    // while the member is not in it, or once the window is set aside.
    const JoinedRoom* currentRoom() const;
    const JoinedRoom* ownRoom() const;
    bool blocked(const std::string& name) const;
    // The occupants, then the senders of lines, who are blocked: what the blocked list changes here.
    std::vector<std::string> blockedHere() const;

    Models models_;
    UserDefaults& defaults_;
    WindowRegistry& windows_;
    // The room's key; a rename changes it, in this same window.
    std::string roomKey_;
    // The reason this room closed as last read, so that other rooms' closures pass it by.
    std::optional<Sentence> closedShown_;
    // The name asked for, the window's title until the room is entered.
    std::string askedName_;
    Lifecycle lifecycle_ = Lifecycle::entering;
    // Why the room of a window set aside ended, shown from then on.
    Sentence setAsideReason_;
    bool editingDoors_ = false;
    bool shownTextOnly_ = false;
    // The split between the scene and the conversation before the scene was hidden.
    QList<int> sceneSizes_;
    Widgets ui_;

    // The lines the log shows now: the room's, without those of blocked members.
    std::vector<ChatLine> shown_;
    std::vector<std::string> blockedHere_;
    std::size_t read_ = 0;
    QPointer<QMessageBox> offerAlert_;
    std::optional<QUuid> asked_;
    QPointer<QWidget> sheet_;
};

} // namespace velmorin
