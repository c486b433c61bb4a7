#pragma once
// One member's public profile, keyed by the member's name in lower case: who they are, whether they
// are on now, what they are into, their former names and about text, and what the member can do from
// here (message, add, block, report, or edit their own). It reads the buddy list's profiles, errors,
// buddies and block list and follows their changes; it asks for the profile each time it appears.
#include "app/widgets/desktop/link_warning.hpp"
#include "clientkit/reports/report_target.hpp"
#include "protocol/records/presence.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QMenu;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace velmorin {

class Account;
class Apps;
class HeadToHeadRow;
class BuddyList;
class Conversations;
class EmptyState;
class HeaderStrip;
class Operators;
struct Profile;

class ProfileWindow : public QWidget {
    Q_OBJECT

public:
    struct Models {
        BuddyList& buddyList;
        Account& account;
        Operators& operators;
        Conversations& conversations;
        LinkWarning::ServerSource server;
        Apps& apps;
    };
    // Opens a window of a kind with a value ("im", "find").
    using Opener = std::function<void(const std::string& kind, const std::optional<std::string>& value)>;
    // Shows the report sheet for a target.
    using ReportHook = std::function<void(const ReportTarget& target)>;

    ProfileWindow(Models models, Opener open, ReportHook report, const std::string& key,
                  QWidget* parent = nullptr);

    const std::string& key() const { return key_; }
    QMenu& actionsMenu() const { return *menu_; }
    // The edit sheet while it is open.
    QWidget* editSheet() const { return editSheet_; }

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const Profile* profile() const;
    const Presence* buddy() const;
    void refresh();
    void rebuild();
    // Words the status line afresh for the time now.
    void rewordStatus();
    QWidget* details(const Profile& profile);
    void fillMenu();
    void editProfile();

    Models models_;
    Opener open_;
    ReportHook report_;
    // The name as it was opened by, shown until the profile names the member; the key finds its profile.
    std::string name_;
    std::string key_;
    LinkWarning* links_;
    HeaderStrip* header_;
    QStackedWidget* pages_;
    QScrollArea* scroll_;
    EmptyState* empty_;
    QMenu* menu_;
    QPointer<QWidget> statusLine_;
    // Kept across rebuilds of the page, so a change of presence does not ask for the records again.
    QPointer<HeadToHeadRow> headToHead_;
    QPointer<QWidget> editSheet_;
    // The member's presence as the page last showed it, which a whole new buddy list most often leaves
    // as it was.
    std::optional<Presence> shownBuddy_;
};

} // namespace velmorin
