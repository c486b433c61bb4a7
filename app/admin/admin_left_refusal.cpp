/*
 * Shows one refusal at a time, with the texts typed for it below, and stays hidden while there is
 * none. Both ways in start from an empty column: `setRefusal` calls `clear` before it builds the
 * new rows, and `clear` alone leaves the widget hidden.
 */
#include "app/admin/admin_left_refusal.hpp"

#include "app/admin/admin_look.hpp"
#include "app/admin/admin_result.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/records/answer.hpp"

#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {

AdminLeftRefusal::AdminLeftRefusal(QWidget* parent) : QWidget(parent) {
    setObjectName("actionRefusal");
    rows_ = new QVBoxLayout(this);
    rows_->setContentsMargins(12, 8, 12, 8);
    rows_->setSpacing(4);
    setVisible(false);
}

void AdminLeftRefusal::clear() {
    SheetLook::clear(*rows_);
    setVisible(false);
}

void AdminLeftRefusal::setRefusal(const Refusal& refusal, const std::vector<AdminTyped>& typed) {
    clear();
    rows_->addWidget(AdminResult::refusalRow(refusal));
    // The heading waits for the first text that isn't empty: typed texts "" and "spam" give one
    // heading above "spam", and with nothing typed the refusal stands alone.
    bool heading = false;
    for (const AdminTyped& one : typed) {
        if (one.text.empty()) {
            continue;
        }
        if (!heading) {
            rows_->addWidget(AdminLook::caption("What you typed, not sent:"));
            heading = true;
        }
        auto* row = new QWidget;
        row->setObjectName("typed");
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        QLabel* what = AdminLook::caption(one.what);
        what->setObjectName("typedWhat");
        line->addWidget(what, 0, Qt::AlignTop);
        QLabel* text = AdminLook::text(one.text);
        text->setObjectName("typedText");
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        line->addWidget(text, 1);
        auto* copy = new QPushButton(QStringLiteral("Copy"));
        copy->setObjectName("copyTyped");
        copy->setFlat(true);
        // The click comes long after this call, when the caller's `typed` may be gone, so the
        // button keeps its own copy.
        const QString copied = qs(one.text);
        connect(copy, &QPushButton::clicked, this, [copied] { QApplication::clipboard()->setText(copied); });
        line->addWidget(copy, 0, Qt::AlignTop);
        rows_->addWidget(row);
    }
    // Needed after the rows are in, because `clear` hid the widget above.
    setVisible(true);
}

} // namespace velmorin
