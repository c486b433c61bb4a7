#pragma once
// The White Pages and Random Chat: searches the members who list themselves, by name, place or
// interest, in one country or anywhere, online only or not; and pairs the member with a random member
// who opted in, opening an IM with them. Only the newest search's answer is shown.
#include "clientkit/session/window_opening.hpp"
#include "protocol/records/members/member_summary.hpp"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;

namespace velmorin {

class Account;
class BuddyList;
class Conversations;
class CountryPicker;
class EmptyState;
class MemberListModel;

class FindPeopleWindow : public QWidget {
    Q_OBJECT

public:
    struct Models {
        BuddyList& buddyList;
        Account& account;
        Conversations& conversations;
    };
    // Opens a window of a kind with a value: one the member asks for now, or one an answer brings
    // (how it opens judged as it comes, MemberRequest).
    using Opener = std::function<void(const std::string& kind, const std::optional<std::string>& value,
                                      WindowOpening opening)>;

    // `preview`: results to show instead of searching (screenshots).
    FindPeopleWindow(Models models, Opener open, std::string initialQuery,
                     std::optional<std::vector<MemberSummary>> preview = std::nullopt,
                     QWidget* parent = nullptr);

    void search();
    void findSomeone();
    const MemberListModel& results() const { return *model_; }
    bool searching() const { return searching_; }
    QListView& list() const { return *list_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showResults();
    void updateHint();
    void openMenu(const QPoint& at);

    Models models_;
    Opener open_;
    std::string initialQuery_;
    std::optional<std::vector<MemberSummary>> preview_;
    bool appeared_ = false;
    // Each search's number; only the newest one's answer is applied.
    int64_t searches_ = 0;
    bool searching_ = false;
    bool searched_ = false;
    bool more_ = false;
    std::string searchedFor_;
    std::optional<Sentence> error_;
    bool matching_ = false;
    QLineEdit* query_;
    CountryPicker* country_;
    QCheckBox* onlineOnly_;
    QPushButton* searchButton_;
    QStackedWidget* resultsArea_;
    EmptyState* empty_;
    QListView* list_;
    MemberListModel* model_;
    QLabel* moreNote_;
    QLineEdit* interest_;
    QPushButton* findButton_;
    QLabel* matchMessage_;
    QLabel* hint_;
};

} // namespace velmorin
