/*
 * Shows one member's talk with the service account and sends an operator's replies. `Operators`
 * holds the talk; the window keeps converted copies in `lines_` and `bylines_`, which its signals
 * either rebuild or extend by one row. Loading and replying are requests through
 * `operators_.admin`, whose answers may come after the window has closed or the session has ended,
 * so each callback checks for both. `sending_`, `signedOff_` and `away_` decide whether a reply
 * may go, and `refreshButton` has to run after each change to them or to the draft.
 */
#include "app/admin/host_chat_window.hpp"

#include "app/admin/admin_look.hpp"
#include "app/admin/host_chat_rules.hpp"
#include "app/im/chat_log.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/controls/header_strip.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/exact_text_edit.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/wrapping_label.hpp"
#include "clientkit/session/models/operators.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
// Defined here because turning an `ExactPlainTextEdit` into its base needs the full type, which
// the header only declares.
QPlainTextEdit& HostChatWindow::field() const {
    return *field_;
}

// `member_` is lowered from `name_`, not from the argument, which has been moved from by then;
// this relies on `name_` being declared first. `name_` is for showing, `member_` for looking up
// and asking.
HostChatWindow::HostChatWindow(Models models, std::string member, QWidget* parent)
    : QWidget(parent), operators_(models.operators), name_(std::move(member)),
      member_(unicode::lowercased(name_)) {
    setObjectName(QStringLiteral("hostChatWindow"));
    LeastSize::atLeast(*this, {360, 320});
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new HeaderStrip(QString(), std::nullopt, this);
    header_->setObjectName(QStringLiteral("hostChatHeader"));
    layout->addWidget(header_);

    // Made before the log, which takes it by reference.
    links_ = new LinkWarning(this, std::move(models.server));
    log_ = new ChatLog(models.defaults, *links_, this);
    log_->setObjectName(QStringLiteral("hostChatLog"));
    // The lines as they were sent, each with its date: the member's choices for conversations (styles,
    // emoticons, timestamps) are not the inbox's, and nothing in a line is read as markup.
    log_->setOwnLook({.switches = {.showTimestamps = true, .emoticons = false, .showStyles = false},
                      .datedTimes = true,
                      .plainText = true,
                      .byline = [this](const ChatLine& line) -> std::optional<Sentence> {
                          // The log asks for bylines by line id, so an entry has to be in
                          // `bylines_` before its line is handed over. A member's own line has no
                          // entry and gets no byline.
                          const auto found = bylines_.find(line.id);
                          return found != bylines_.end() ? std::optional(found.value()) : std::nullopt;
                      }});
    layout->addWidget(log_, 1);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setForegroundRole(QPalette::Mid);
    layout->addWidget(divider);

    error_ = new WrappingLabel(QString(), this);
    error_->setObjectName(QStringLiteral("hostChatError"));
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    TextStyles::give(*error_, TextRole::caption);
    error_->setContentsMargins(8, 4, 8, 0);
    AdminLook::makeDestructive(*error_);
    error_->hide();
    layout->addWidget(error_);

    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 8, 8, 8);
    field_ = new ExactPlainTextEdit(bar);
    field_->setObjectName(QStringLiteral("replyField"));
    // From one line to four as the reply wraps; the frame and the document's margins take `chrome`.
    const int line = field_->fontMetrics().lineSpacing();
    // With a line spacing of 16 the field starts at 30 and stops growing at 78.
    constexpr int chrome = 14;
    field_->setMinimumHeight(line + chrome);
    field_->setMaximumHeight(4 * line + chrome);
    field_->setFixedHeight(line + chrome);
    // The field grows with its lines; only past four is there anything to scroll.
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->installEventFilter(this);
    connect(field_, &QPlainTextEdit::textChanged, this, [this, line] {
        // A plain text edit's document gives its height in lines, not pixels, with wrapped lines
        // counted. Six lines are held at four, and the scroll bar comes on; an empty document
        // still gets one.
        const int wrapped = static_cast<int>(field_->document()->size().height());
        const int lines = std::clamp(wrapped, 1, 4);
        field_->setVerticalScrollBarPolicy(wrapped > 4 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        field_->setFixedHeight(lines * line + chrome);
        refreshButton();
    });
    row->addWidget(field_, 1);
    send_ = new QPushButton(QStringLiteral("Send"), bar);
    send_->setObjectName(QStringLiteral("sendButton"));
    connect(send_, &QPushButton::clicked, this, &HostChatWindow::send);
    row->addWidget(send_);
    layout->addWidget(bar);
    reason_ = GreyReason::line(this);
    reason_->setObjectName(QStringLiteral("hostChatReason"));
    reason_->setContentsMargins(8, 0, 8, 8);
    layout->addWidget(reason_);

    // The signals that name a member reach every open window, so each window compares the name
    // with its own lower-case `member_`. The other two concern all windows.
    connect(&operators_, &Operators::hostChatsChanged, this, &HostChatWindow::refreshLog);
    connect(&operators_, &Operators::hostChatReplaced, this, [this](const std::string& member) {
        if (member == member_) {
            refreshLog();
        }
    });
    connect(&operators_, &Operators::hostMessageAppended, this, [this](const std::string& member) {
        if (member == member_) {
            appendLast();
        }
    });
    connect(&operators_, &Operators::hostChanged, this, &HostChatWindow::refresh);
    // Fills the header, log and button for the first time; every widget has to exist by now.
    refresh();
}

// Defaulted here because destroying the vector of `ChatLine` needs the full type, which the header
// only declares.
HostChatWindow::~HostChatWindow() = default;

int HostChatWindow::shownMessages() const {
    return log_->model().rowCount();
}

// Runs whenever the account's name may have changed, since the header, the prompt and the author
// of each host-side line contain it. The prompt has to be set before `refreshButton`, which reads
// it back from the field.
void HostChatWindow::refresh() {
    const OutsideWords host = HostChatRules::hostName(operators_.host());
    header_->setTitle(HostChatRules::title(host, name_));
    header_->setSubtitle(OutsideText::shownSentence(HostChatRules::subtitle(host)));
    field_->setPlaceholderText(OutsideText::shownSentence(HostChatRules::placeholder(host)));
    // The log's own side is the service account, as the operator writes in its name.
    log_->setMe(OutsideText::bytes(host));
    refreshLog();
    refreshButton();
}

// Rebuilds both copies from nothing, so no byline outlives its line. A talk that `Operators`
// doesn't hold leaves the log empty.
void HostChatWindow::refreshLog() {
    const auto found = operators_.hostChats().find(member_);
    lines_.clear();
    bylines_.clear();
    if (found != operators_.hostChats().end()) {
        const OutsideWords host = HostChatRules::hostName(operators_.host());
        lines_.reserve(found->second.size());
        for (const HostMessage& message : found->second) {
            lines_.push_back(lineOf(message, host));
        }
    }
    log_->setLines(lines_);
}

// One push is one row: the talk's last message, converted alone.
void HostChatWindow::appendLast() {
    const auto found = operators_.hostChats().find(member_);
    // One row is added only when the talk is exactly one message ahead: 12 lines against 13
    // messages appends, while 13 against 13 or 12 against 15 means the copies are out of step and
    // are built again.
    if (found == operators_.hostChats().end() || found->second.size() != lines_.size() + 1) {
        refreshLog();
        return;
    }
    lines_.push_back(lineOf(found->second.back(), HostChatRules::hostName(operators_.host())));
    const int last = static_cast<int>(lines_.size()) - 1;
    log_->linesAppended(lines_, last, last);
}

// Not a plain conversion: it also files the message's byline, so it has to run before the line
// goes to the log.
ChatLine HostChatWindow::lineOf(const HostMessage& message, const OutsideWords& host) {
    ChatLine made = HostChatRules::line(message, name_, host);
    if (std::optional<Sentence> by = HostChatRules::byline(message)) {
        bylines_.insert(made.id, std::move(*by));
    }
    return made;
}

void HostChatWindow::refreshButton() {
    // The draft stays editable while signed off, as every compose field's does: only Send waits.
    const std::string draft = field_->exactText().toStdString();
    // Being signed off outranks the other reasons, so a blank draft or a reply under way isn't
    // mentioned while the session is gone.
    std::optional<Sentence> why = away_;
    if (!why) {
        if (const std::optional<std::string_view> notYet = HostChatRules::sendNotYet(draft, sending_)) {
            why = Sentence::words(*notYet);
        }
    }
    GreyReason::apply(*send_, *reason_, why, field_->placeholderText(), draft.empty());
}

// Drops the last refusal, which belonged to the session that ended. `sending_` is left alone,
// because the answer to the reply resets it.
void HostChatWindow::sessionEnded(Ending how) {
    signedOff_ = true;
    away_ =
        Sentence::words(how == Ending::signedOff ? HostChatRules::signedOff : HostChatRules::reconnecting);
    setError(std::nullopt);
    refreshButton();
}

// A window that has not been shown yet skips the load here; `showEvent` does it later.
void HostChatWindow::sessionBegan() {
    signedOff_ = false;
    away_.reset();
    setError(std::nullopt);
    refreshButton();
    // What came while signed off is only in the new session's answer.
    if (appeared_) {
        load();
    }
}

void HostChatWindow::setError(const std::optional<Sentence>& error) {
    FailureLine::show(*error_, error);
}

// The answer goes to `Operators`, not to the window: the callback holds that object and its own
// copy of the member's name, so the talk is stored even if the window has closed. The log then
// follows from the signals.
void HostChatWindow::load() {
    const QPointer<HostChatWindow> self(this);
    Operators& operators = operators_;
    const std::string member = member_;
    operators_.admin(AdminQuery{.kind = "inboxConversation", .text = member_},
                     [self, &operators, member](const Answer<AdminData>& answer) {
                         if (const auto* data = std::get_if<AdminData>(&answer)) {
                             // An answer without messages opens an empty talk.
                             operators.openHostChat(member,
                                                    data->hostMessages.value_or(std::vector<HostMessage>{}));
                         }
                         // A refusal that arrives after the session ended stays unshown, as the
                         // window already says why it can't reply. A good answer clears an earlier
                         // refusal.
                         if (self && !self->signedOff_) {
                             const Sentence* refusal = refusalOf(answer);
                             self->setError(refusal != nullptr ? std::optional(*refusal) : std::nullopt);
                         }
                     });
}

// Reached from both the button and the Return key. The key bypasses the greyed button, so the
// conditions are tested again here.
void HostChatWindow::send() {
    // Return waits for the answer to the last reply, as the button does.
    const std::optional<std::string> reply = HostChatRules::reply(field_->exactText().toStdString());
    if (!reply || sending_ || signedOff_) {
        return;
    }
    // Set before the request goes out, so a second Return finds it and stops.
    sending_ = true;
    refreshButton();
    const QPointer<HostChatWindow> self(this);
    operators_.admin(AdminAction{.kind = "hostReply", .target = member_, .text = *reply},
                     [self](const Answer<AdminActionResult>& answer) {
                         if (!self) {
                             return;
                         }
                         // Cleared before the signed-off check, or Send would stay grey after the
                         // next sign-on.
                         self->sending_ = false;
                         const Sentence* refusal = refusalOf(answer);
                         // The session ended with the reply unanswered: the field keeps it, and the
                         // window says it is signed off rather than the lost answer's words.
                         if (self->signedOff_) {
                             self->refreshButton();
                             return;
                         }
                         self->setError(refusal != nullptr ? std::optional(*refusal) : std::nullopt);
                         // A refused reply stays in the field to be sent again; only an accepted
                         // one is cleared away.
                         if (refusal == nullptr) {
                             self->field_->clear();
                         }
                         self->refreshButton();
                     });
}

// A window can be shown many times, after being hidden for instance, but only the first showing
// loads. `sessionBegan` reads the same flag.
void HostChatWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!appeared_) {
        appeared_ = true;
        load();
    }
}

// Plain Return or the keypad's Enter sends and is swallowed even when `send` declines, so it never
// breaks the line. With Shift held the key goes on to the field.
bool HostChatWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            !(key->modifiers() & Qt::ShiftModifier)) {
            send();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmorin
