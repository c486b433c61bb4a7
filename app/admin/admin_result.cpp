/*
 * Shows how a runner's last action ended, and builds its rows anew when the message, the error or
 * the codes change. `rebuild` empties the layout and then settles on one state: a refusal, else
 * the message with one row for each code, else nothing and the view hidden. Whether a host source
 * was given decides how codes are treated: with one, they go with join links and the ordinary
 * clipboard; without, they are offered to the SecretClipboard. The runner and that clipboard are
 * held by reference and must outlive the view.
 */
#include "app/admin/admin_result.hpp"

#include "app/admin/admin_links.hpp"
#include "app/admin/admin_look.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/sentence_label.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/wrapping_label.hpp"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// The symbol and the sentence in a status colour, each following the palette as it changes.
QWidget* labelled(std::string_view symbol, AdminLook::Ink ink, QLabel* label, const QString& name) {
    auto* row = new QWidget;
    row->setObjectName(name);
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    // The symbol takes a copy of the ink, because the label below still needs it; only that last
    // use may move it.
    QLabel* icon = AdminLook::symbol(symbol, ink, 14);
    icon->setObjectName("symbol");
    // Aligned to the top, so the symbol stays beside the first line when the sentence wraps.
    line->addWidget(icon, 0, Qt::AlignTop);
    label->setObjectName("text");
    AdminLook::makeColored(*label, std::move(ink));
    line->addWidget(label, 1);
    return row;
}

// The server's answer: a long one takes a failure line's few lines, the whole in its tooltip.
QLabel* answerLine(const std::string& text) {
    auto* label = new WrappingLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    FailureLine::show(*label, qs(text), FailureLine::Visibility::kept);
    return label;
}

// A refusal of 20,000 characters, or the session's words around a member's name, as a failure line.
QLabel* refusalLine(const Refusal& refusal) {
    auto* label = new SentenceLabel;
    FailureLine::show(*label, refusal.shown(), FailureLine::Visibility::kept);
    return label;
}

QLabel* selectable(const QString& text) {
    auto* label = new WrappingLabel(text);
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

} // namespace

QWidget* AdminResult::refusalRow(const Refusal& refusal) {
    return labelled("exclamationmark.triangle.fill", &AdminLook::destructive, refusalLine(refusal), "error");
}

AdminResult::AdminResult(AdminRunner& runner, HostSource linkHost, SecretClipboard& secrets, QWidget* parent)
    : QWidget(parent), runner_(runner), linkHost_(std::move(linkHost)), secrets_(secrets) {
    setObjectName("adminResult");
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(0, 0, 0, 0);
    rows_->setSpacing(6);
    // An action that changes several of these rebuilds several times, each run replacing the rows
    // of the one before.
    for (auto signal :
         {&AdminRunner::messageChanged, &AdminRunner::errorChanged, &AdminRunner::codesChanged}) {
        connect(&runner_, signal, this, &AdminResult::rebuild);
    }
    // Shows what the runner already holds, which no signal would announce.
    rebuild();
}

void AdminResult::rebuild() {
    // takeAt hands over the layout item but not its widget, so the two are deleted separately. The
    // row is hidden first because deleteLater waits for the event loop, and until then the old row
    // would show among the new ones.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            row->deleteLater();
        }
        delete item;
    }
    // A refusal comes before a message: while there is one, neither the message nor the codes are
    // shown.
    if (const auto& refusal = runner_.refusal()) {
        rows_->addWidget(refusalRow(*refusal));
        setVisible(true);
        return;
    }
    const auto& message = runner_.message();
    setVisible(message.has_value());
    if (!message) {
        return;
    }
    rows_->addWidget(labelled("checkmark.circle.fill", &AdminLook::green, answerLine(*message), "message"));
    // Asked once for each rebuild and kept by the Copy buttons, so a copy uses the same host as
    // the link shown beside it, even if the source would answer differently by then.
    const std::optional<std::string> host = linkHost_ ? linkHost_() : std::nullopt;
    int index = 0;
    for (const std::string& code : runner_.codes()) {
        auto* row = new QWidget;
        // Numbers the rows from zero in the runner's order: code0, code1 and so on.
        row->setObjectName(QStringLiteral("code%1").arg(index++));
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        auto* shown = selectable(qs(code));
        shown->setObjectName("code");
        TextStyles::give(*shown, TextRole::code);
        line->addWidget(shown, 1);
        if (linkHost_) {
            // When no link can be made, the row keeps just the code and its Copy button.
            if (const auto link = AdminLinks::joinLink(host, code)) {
                auto* linkLabel = selectable(*link);
                linkLabel->setObjectName("link");
                TextStyles::give(*linkLabel, TextRole::caption);
                linkLabel->setForegroundRole(QPalette::PlaceholderText);
                line->addWidget(linkLabel, 2);
            }
        }
        auto* copy = new QPushButton(QStringLiteral("Copy"));
        copy->setObjectName("copy");
        copy->setFlat(true);
        // Depends on the host source being given, not on a link having been made, so a code that
        // belongs to a link is not offered as a secret when the host is unknown.
        const bool link = static_cast<bool>(linkHost_);
        // The code and the host are captured by value, since the click comes after the loop's
        // references have ended.
        connect(copy, &QPushButton::clicked, this, [this, code, link, host] {
            if (link) {
                QApplication::clipboard()->setText(AdminLinks::copied(host, code));
            } else {
                secrets_.offer(qs(code));
            }
        });
        line->addWidget(copy);
        rows_->addWidget(row);
    }
}

} // namespace velmorin
