#include "app/admin/host_chat_window.hpp"

#include "app/widgets/failure_line.hpp"
#include "app/admin/admin_look.hpp"
#include "app/admin/host_chat_rules.hpp"
#include "app/appearance/theme.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/widgets/exact_text_edit.hpp"
#include "app/widgets/header_strip.hpp"
#include "app/widgets/std_text.hpp"
#include "app/widgets/text_styles.hpp"
#include "app/widgets/time_texts.hpp"
#include "app/widgets/palette_rules.hpp"
#include "app/widgets/plain_by_default.hpp"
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
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace velmorin {
namespace {

std::string systemLocale() { return TimeTexts::localeName(); }

} // namespace

QPlainTextEdit& HostChatWindow::field() const { return *field_; }

HostChatWindow::HostChatWindow(Operators& operators, std::string member, QWidget* parent)
    : QWidget(parent), operators_(operators), name_(std::move(member)), member_(unicode::lowercased(name_)) {
    setObjectName(QStringLiteral("hostChatWindow"));
    setMinimumSize(360, 320);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    header_ = new HeaderStrip(QString(), std::nullopt, this);
    header_->setObjectName(QStringLiteral("hostChatHeader"));
    layout->addWidget(header_);

    scroll_ = new QScrollArea(this);
    scroll_->setObjectName(QStringLiteral("hostChatLog"));
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll_->setFrameShape(QFrame::NoFrame);
    log_ = new QWidget(scroll_);
    entries_ = new QVBoxLayout(log_);
    entries_->setContentsMargins(10, 10, 10, 10);
    entries_->setSpacing(6);
    entries_->addStretch(1);
    scroll_->setWidget(log_);
    layout->addWidget(scroll_, 1);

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
    constexpr int chrome = 14;
    field_->setMinimumHeight(line + chrome);
    field_->setMaximumHeight(4 * line + chrome);
    field_->setFixedHeight(line + chrome);
    // The field grows with its lines; only past four is there anything to scroll.
    field_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    field_->installEventFilter(this);
    connect(field_, &QPlainTextEdit::textChanged, this, [this, line] {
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

    connect(&operators_, &Operators::hostChatsChanged, this, &HostChatWindow::refreshLog);
    connect(&operators_, &Operators::hostChatReplaced, this, [this](const std::string& member) {
        if (member == member_) {
            refreshLog();
        }
    });
    connect(&operators_, &Operators::hostMessageAppended, this, [this](const std::string& member) {
        const auto found = operators_.hostChats().find(member_);
        if (member != member_ || found == operators_.hostChats().end() || found->second.empty()) {
            return;
        }
        addEntry(found->second.back(), HostChatRules::hostName(operators_.host()));
    });
    // The log follows its last line while the operator is at its end, as it grows and as it is drawn
    // again; scrolled up to read, it stays where it is.
    QScrollBar* logBar = scroll_->verticalScrollBar();
    connect(logBar, &QScrollBar::valueChanged, this, [this, logBar](int value) { atEnd_ = value >= logBar->maximum(); });
    connect(logBar, &QScrollBar::rangeChanged, this, [this, logBar](int, int maximum) {
        if (atEnd_) {
            logBar->setValue(maximum);
        }
    });
    connect(&operators_, &Operators::hostChanged, this, &HostChatWindow::refresh);
    refresh();
}

void HostChatWindow::refresh() {
    const std::string host = HostChatRules::hostName(operators_.host());
    header_->setTitle(HostChatRules::title(host, name_));
    header_->setSubtitle(qs(HostChatRules::subtitle(host)));
    field_->setPlaceholderText(qs(HostChatRules::placeholder(host)));
    refreshLog();
    refreshButton();
}

void HostChatWindow::refreshLog() {
    const auto found = operators_.hostChats().find(member_);
    EncryptionLook::clear(*entries_);
    entries_->addStretch(1);
    shown_ = 0;
    if (found == operators_.hostChats().end()) {
        return;
    }
    const std::string host = HostChatRules::hostName(operators_.host());
    for (const HostMessage& message : found->second) {
        addEntry(message, host);
    }
}

void HostChatWindow::addEntry(const HostMessage& message, const std::string& host) {
    auto* entry = new QWidget(log_);
    auto* column = new QVBoxLayout(entry);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(1);
    auto* head = new QHBoxLayout;
    head->setSpacing(4);
    auto* author = new WrappingLabel(QString(), entry);
    PlainByDefault::setCutText(*author, qs(HostChatRules::author(message, name_, host)), OutsideText::Shape::line,
                               OutsideText::lineBounds);
    QFont bold = author->font();
    bold.setBold(true);
    author->setFont(bold);
    // The colorway's name colours, for the light or dark of the palette around the name.
    PaletteRules::ink(*author, [fromMember = message.fromMember](const QPalette& around) {
        Look look = LookSource::shared().look();
        look.isDark = around.color(QPalette::Window).lightness() < 128;
        return fromMember ? Theme(look).theirs() : Theme(look).mine();
    });
    head->addWidget(author);
    if (const std::optional<OutsideText::Sentence> by = HostChatRules::byline(message)) {
        auto* byline = new WrappingLabel(QString(), entry);
        byline->setObjectName(QStringLiteral("hostMessageByline"));
        PlainByDefault::setMixedText(*byline, by->pieces);
        TextStyles::give(*byline, TextRole::caption);
        byline->setForegroundRole(QPalette::PlaceholderText);
        head->addWidget(byline);
    }
    head->addStretch(1);
    auto* time = new QLabel(qs(HostChatRules::messageTime(message.at, systemLocale())), entry);
    TextStyles::give(*time, TextRole::caption2);
    time->setForegroundRole(QPalette::PlaceholderText);
    head->addWidget(time);
    column->addLayout(head);
    auto* body = new WrappingLabel(qs(message.text), entry);
    body->setObjectName(QStringLiteral("hostMessageText"));
    body->setTextFormat(Qt::PlainText);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    column->addWidget(body);
    // Before the stretch that keeps the entries at the top.
    entries_->insertWidget(entries_->count() - 1, entry);
    ++shown_;
}

void HostChatWindow::refreshButton() {
    send_->setEnabled(!sending_ && HostChatRules::reply(field_->exactText().toStdString()).has_value());
}

void HostChatWindow::setError(const std::optional<std::string>& error) {
    FailureLine::show(*error_, error);
}

void HostChatWindow::load() {
    const QPointer<HostChatWindow> self(this);
    Operators& operators = operators_;
    const std::string member = member_;
    operators_.admin(AdminQuery{.kind = "inboxConversation", .text = member_},
                     [self, &operators, member](const Answer<AdminData>& answer) {
                         if (const auto* data = std::get_if<AdminData>(&answer)) {
                             operators.openHostChat(member, data->hostMessages.value_or(std::vector<HostMessage>{}));
                         }
                         if (self) {
                             const std::string* refusal = refusalOf(answer);
                             self->setError(refusal != nullptr ? std::optional<std::string>(*refusal) : std::nullopt);
                         }
                     });
}

void HostChatWindow::send() {
    // Return waits for the answer to the last reply, as the button does.
    const std::optional<std::string> reply = HostChatRules::reply(field_->exactText().toStdString());
    if (!reply || sending_) {
        return;
    }
    sending_ = true;
    refreshButton();
    const QPointer<HostChatWindow> self(this);
    operators_.admin(AdminAction{.kind = "hostReply", .target = member_, .text = *reply},
                     [self](const Answer<AdminActionResult>& answer) {
                         if (!self) {
                             return;
                         }
                         self->sending_ = false;
                         const std::string* refusal = refusalOf(answer);
                         self->setError(refusal != nullptr ? std::optional<std::string>(*refusal) : std::nullopt);
                         if (refusal == nullptr) {
                             self->field_->clear();
                         }
                         self->refreshButton();
                     });
}

void HostChatWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!appeared_) {
        appeared_ = true;
        load();
    }
}

bool HostChatWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == field_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
            send();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmorin
