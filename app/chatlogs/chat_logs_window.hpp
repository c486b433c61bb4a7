#pragma once
// The chat-log browser: the conversations found under the log folder in sections by the account that
// logged them, the days of the selected one, and the selected day's text. It only reads, and reads off
// the main thread; a result that arrives after the selection moved on is dropped.
#include "app/chatlogs/chat_logs_rules.hpp"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QListView;
class QPushButton;
class QStackedLayout;
class QTreeWidget;

namespace velmorin {

class DayList;
class DayListModel;
class ExactPlainTextEdit;
class ChatLogsWindow : public QWidget {
    Q_OBJECT

public:
    // `folder` gives the log folder at each scan.
    explicit ChatLogsWindow(std::function<std::string()> folder, QWidget* parent = nullptr);

    // Scans the folder again; the selection, its days and the text stay as they are.
    void load();

    const std::vector<ChatLogsRules::Conversation>& conversations() const { return conversations_; }
    const std::optional<ChatLogsRules::Conversation>& selected() const { return selected_; }
    // The selected conversation's day files by name, in the order shown.
    const std::vector<std::string>& days() const;
    // The day file whose page is shown.
    const std::optional<std::string>& day() const { return day_; }
    // The page of the day shown: a day is read and shown a page at a time.
    const ChatLogsRules::DayPage& page() const { return page_; }

signals:
    // After each scan, day listing and day text has been shown (for tests and the busy state).
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showConversations();
    void select(const std::optional<ChatLogsRules::Conversation>& conversation);
    // The day in that row of the day list, or none.
    void selectDay(std::optional<std::size_t> row);
    void readPage(std::size_t page);
    void showPage(const ChatLogsRules::DayPage& page);
    // The page's text, read from its top or where the member was.
    enum class Place { top, kept };
    void writePage(Place place);

    std::function<std::string()> folder_;
    std::vector<ChatLogsRules::Conversation> conversations_;
    std::optional<ChatLogsRules::Conversation> selected_;
    // The file of the page shown, and every file of its day.
    std::optional<std::string> day_;
    std::vector<std::string> dayFiles_;
    ChatLogsRules::DayPage page_;
    // Each request carries its number; an answer to an older one is stale.
    int scans_ = 0;
    int listings_ = 0;
    int readings_ = 0;
    bool filling_ = false;
    // The speakers were cut in a font the view no longer has.
    bool recut_ = false;

    QStackedLayout* conversationPages_;
    QTreeWidget* conversationList_;
    DayListModel* days_;
    DayList* dayList_;
    ExactPlainTextEdit* text_;
    QWidget* pageBar_;
    QPushButton* earlier_;
    QLabel* pageLabel_;
    QPushButton* later_;
    QLabel* notes_;
};

} // namespace velmorin
