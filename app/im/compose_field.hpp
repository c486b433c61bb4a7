#pragma once
// The message entry of every conversation window: a format bar above the rich text area, with the
// caller's controls (a Send button, say) beside it. Without a selection the bar edits the member's
// own style, kept in the settings and shared by every compose field; with words selected it styles
// just them (size, colour, rainbow, highlight). The font always applies to the whole message.
// Bold, italic, underline and strike are markers put around the selection.
#include "app/im/message_box.hpp"
#include "clientkit/session/connection_status.hpp"
#include "protocol/records/sentence.hpp"
#include "protocol/records/text/text_style.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace velmorin {

class FlowLayout;
class RichField;
class UserDefaults;

class ComposeField : public QWidget {
    Q_OBJECT

public:
    ComposeField(UserDefaults& defaults, const QString& prompt, QWidget* parent = nullptr);
    ~ComposeField() override;

    // Controls shown right of the text area, in order.
    void addTrailing(QWidget* widget);
    // The trailing button that sends: on while there is a draft and it can go out.
    void addSend(QPushButton* send);
    void setOnSubmit(std::function<void()> submit);

    // Whether what is typed can go out now, and if not why, shown under the field. Closed, the draft
    // stays and can still be edited and copied; Send is off and Return sends nothing. The connection
    // closes it while signed off or signing on, and while reconnecting too for a window whose sends
    // nothing would answer; the window may close it for reasons of its own (a room it isn't in).
    enum class WhileReconnecting { sessionAnswers, waits };
    void followConnection(const ConnectionStatus& connection, WhileReconnecting reconnecting);
    void setOwnRefusal(std::optional<Sentence> refusal);
    bool canSend() const { return !refusal(); }
    std::optional<Sentence> refusal() const;
    QLabel& refusalLine() const { return *refusalLine_; }

    const std::string& draft() const;
    const std::vector<TextStyle::Span>& spans() const;
    // The owner sets or clears the draft (after sending); the field shows it, style included.
    void setDraft(const std::string& text, const std::vector<TextStyle::Span>& spans);

    MessageBox& box() { return box_; }
    RichField& field() const { return *field_; }
    // The member's stored style as the field draws it: none when only defaults are set.
    std::optional<TextStyle> style() const;

signals:
    void draftChanged();

protected:
    void changeEvent(QEvent* event) override;
    // The field takes the keys whenever its window opens or comes forward: what the member types at
    // once is the message, never a press of some button of the window.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool selected() const { return box_.selection().length >= 1; }
    std::string setting(std::string_view key, std::string_view fallback) const;
    void buildFormatBar(FlowLayout* bar);
    void fitFormatBar();
    void refresh();
    void pickColor();
    void pickHighlight();
    void toggleRainbow();
    void toggleHighlight();
    void clearStyle();
    void chooseSize(int index);
    void updatePlaceholder();
    void refreshSending();
    void holdPromptRoom();

    UserDefaults& defaults_;
    MessageBox box_;
    RichField* field_;
    QHBoxLayout* row_;
    QLabel* placeholder_;
    QComboBox* font_ = nullptr;
    FlowLayout* bar_ = nullptr;
    QComboBox* size_ = nullptr;
    std::vector<QToolButton*> emphasis_;
    QToolButton* color_ = nullptr;
    QToolButton* rainbow_ = nullptr;
    QWidget* highlightGroup_ = nullptr;
    QToolButton* highlight_ = nullptr;
    QToolButton* highlightPicker_ = nullptr;
    QToolButton* clear_ = nullptr;
    bool refreshing_ = false;
    QPointer<QWidget> host_;
    QPushButton* send_ = nullptr;
    QLabel* refusalLine_ = nullptr;
    const ConnectionStatus* connection_ = nullptr;
    WhileReconnecting reconnecting_ = WhileReconnecting::sessionAnswers;
    std::optional<Sentence> ownRefusal_;
};

} // namespace velmorin
