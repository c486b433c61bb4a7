#pragma once
// The transcript of a conversation: one row per line, oldest first, drawn in the senders' styles.
// Rows are laid out only when they come into view, and their heights are kept by line id, width and
// the three switches; rows not yet seen count with an estimate. The log opens at its newest line and
// glides to each new last line; a change of a line already shown never scrolls. The row under the
// pointer becomes a read-only text view, so a member can select and copy within one message; every
// link clicked passes the window's link gate. Shared by every window that shows a conversation.
#include "app/im/chat_log_model.hpp"
#include "app/im/chat_log_row.hpp"

#include <QAbstractScrollArea>
#include <QHash>
#include <QPointer>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QPropertyAnimation;
class QTextEdit;

namespace velmorin {

class LinkWarning;
class UserDefaults;

class ChatLog : public QAbstractScrollArea {
    Q_OBJECT

public:
    using OpenAction = std::function<void(const IMAction&)>;
    // A log whose look is its own rather than the member's settings: the operators' host chat shows
    // every line as it was sent, dated, whatever the member chose for conversations.
    struct OwnLook {
        ChatLogSwitches switches;
        bool datedTimes = false;
        bool plainText = false;
        decltype(ChatLogContext::byline) byline;
    };

    ChatLog(UserDefaults& defaults, LinkWarning& links, QWidget* parent = nullptr);
    ~ChatLog() override;

    void setLines(const std::vector<ChatLine>& lines);
    // Rows `first` to `last` of `lines`, the conversation's lines now, were appended or changed.
    void linesAppended(const std::vector<ChatLine>& lines, int first, int last);
    void linesChanged(const std::vector<ChatLine>& lines, int first, int last);
    void linesInserted(const std::vector<ChatLine>& lines, int first, int last);
    // The member's own name on this conversation's network.
    void setMe(const std::string& me);
    // What an app button does; without one, app buttons are not shown.
    void setOpenAction(OpenAction action);
    void setOwnLook(OwnLook look);

    const ChatLogModel& model() const { return model_; }
    ChatLogSwitches switches() const;
    // In the viewport's coordinates: where a row is drawn, and what a point would open.
    QRect rowRect(int row);
    QRect buttonRect(int row);
    // The title its button draws now.
    QString buttonTitle(int row);
    std::optional<QString> linkAt(const QPoint& point);
    // Whether the view is animating towards a new last line.
    bool isGliding() const;
    // The read-only text view over the row under the pointer, when there is one.
    QTextEdit* rowEditor() const;
    // Builds the row as it is drawn now (tests and pictures).
    ChatLogRow rowFor(int row) const;
    // The rows kept laid out, ready to draw.
    int keptRows() const { return static_cast<int>(rows_.size()); }
    // How many times a row was built from its line: once per line and look, not once per width.
    int rowsBuilt() const { return rowsBuilt_; }
    static constexpr int mostKeptRows = 300;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Measured;
    class RowEditor;

    ChatLogContext context() const;
    // Drops every kept row: the switches, the width or the look changed.
    void forgetRows();
    // After a change of the lines: glides to a new last line, or lays out what is shown.
    void follow();
    void rowsInserted(int first, int last);
    void rowsChanged(int first, int last);
    // Rows `first` to `last` are about to go (the oldest lines, as a conversation keeps its newest): the
    // others keep their layout.
    void rowsRemoving(int first, int last);
    void reset();
    const Measured& measured(int row);
    // Past `mostKeptRows`, drops the laid-out rows outside [top, bottom] and a screen either side: a
    // log that takes line after line keeps only their heights, not a document each.
    void trimRows(int top, int bottom);
    int estimate(int row) const;
    void layoutOffsets();
    // Measures the rows in view, keeping the bottom (when pinned there) or the first row in view in place.
    void layoutVisible();
    void updateRange();
    int rowAt(int y) const;
    int contentWidth() const;
    void glideToBottom();
    void activateLink(const QString& link);
    void placeEditor(int row);
    void hideEditor();

    UserDefaults& defaults_;
    LinkWarning& links_;
    ChatLogModel model_;
    std::string me_;
    OpenAction openAction_;
    ChatLogSwitches switches_;
    std::optional<OwnLook> ownLook_;

    QHash<QUuid, std::shared_ptr<Measured>> rows_;
    int rowsBuilt_ = 0;
    std::vector<int> heights_;
    std::vector<bool> exact_;
    std::vector<int> offsets_;
    bool offsetsDirty_ = true;
    bool pinnedToBottom_ = true;
    bool adjusting_ = false;
    std::optional<QUuid> lastId_;
    QPointer<QPropertyAnimation> glide_;
    // A glide asked for and not begun: the lines of one read from the server glide once, when the read
    // is done, rather than each laying the log out on its own.
    bool glideAsked_ = false;
    RowEditor* editor_ = nullptr;
    int editorRow_ = -1;
};

} // namespace velmorin
