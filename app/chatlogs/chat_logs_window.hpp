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

class QListWidget;
class QPlainTextEdit;
class QStackedLayout;
class QTreeWidget;

namespace velmorin {

class ChatLogsWindow : public QWidget {
    Q_OBJECT

public:
    // `folder` gives the log folder at each scan.
    explicit ChatLogsWindow(std::function<std::string()> folder, QWidget* parent = nullptr);

    // Scans the folder again; the selection, its days and the text stay as they are.
    void load();

    const std::vector<ChatLogsRules::Conversation>& conversations() const { return conversations_; }
    const std::optional<ChatLogsRules::Conversation>& selected() const { return selected_; }
    const std::vector<std::string>& days() const { return days_; }
    const std::optional<std::string>& day() const { return day_; }

signals:
    // After each scan, day listing and day text has been shown (for tests and the busy state).
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showConversations();
    void select(const std::optional<ChatLogsRules::Conversation>& conversation);
    void showDays();
    void selectDay(const std::optional<std::string>& day);

    std::function<std::string()> folder_;
    std::vector<ChatLogsRules::Conversation> conversations_;
    std::optional<ChatLogsRules::Conversation> selected_;
    std::vector<std::string> days_;
    std::optional<std::string> day_;
    // Each request carries its number; an answer to an older one is stale.
    int scans_ = 0;
    int listings_ = 0;
    int readings_ = 0;
    bool filling_ = false;

    QStackedLayout* conversationPages_;
    QTreeWidget* conversationList_;
    QListWidget* dayList_;
    QPlainTextEdit* text_;
};

} // namespace velmorin
