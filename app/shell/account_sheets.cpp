/*
 * Builds two small sheets over the session's models, one answering a buddy request and one showing
 * an operator notice. Both copy their text out of the model at construction and don't follow later
 * changes. The request sheet writes its answer back to the buddy list before it closes, while the
 * notice sheet only reports that it was closed.
 */
#include "app/shell/account_sheets.hpp"

#include "app/widgets/text_styles.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/operators.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// Names and notices come from outside, so the format is fixed to plain text; a QLabel left to
// guess would render markup found in them.
QLabel* textLabel(const QString& text, TextRole style, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(TextStyles::font(style));
    return label;
}

} // namespace

BuddyRequestSheet::BuddyRequestSheet(BuddyList& buddies, QWidget* parent) : QDialog(parent) {
    setObjectName("buddyRequestSheet");
    // A request must be waiting, as front() of an empty list is undefined. The copy ties the sheet
    // to the request it shows, even if the list changes while it is open.
    const BuddyRequest request = buddies.buddyRequests().front();
    // The shown request is not counted: one waiting gives 0 and no second line, two give "1 more
    // request is waiting.", three give "2 more requests are waiting."
    const auto others = static_cast<int64_t>(buddies.buddyRequests().size()) - 1;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    layout->addWidget(textLabel(QString::fromStdString(request.avatar + " " + request.name) +
                                    QStringLiteral(" (#") + QString::number(request.number) +
                                    QStringLiteral(") wants to add you as a buddy."),
                                TextRole::headline, "buddyRequestText"));
    if (others > 0) {
        layout->addWidget(textLabel(QString::number(others) + (others == 1 ? QStringLiteral(" more request is waiting.")
                                                                           : QStringLiteral(" more requests are waiting.")),
                                    TextRole::caption, "buddyRequestMore"));
    }
    auto* row = new QHBoxLayout;
    row->addStretch();
    struct Choice {
        const char* title;
        const char* name;
        bool accept;
        bool addBack;
    };
    for (const Choice& choice : {Choice{"Deny", "deny", false, false}, Choice{"Allow", "allow", true, false},
                                 Choice{"Allow & Add Back", "allowAndAddBack", true, true}}) {
        // A button takes a single ampersand as the mark of a shortcut letter, so it is doubled to
        // be drawn: "Allow & Add Back" is passed as "Allow && Add Back".
        auto* button = new QPushButton(QString::fromLatin1(choice.title).replace(u'&', QStringLiteral("&&")));
        button->setObjectName(choice.name);
        // Buttons in a dialog are automatic defaults unless told otherwise; switched off, Return
        // does not answer a request by accident.
        button->setAutoDefault(false);
        // The request and choice are captured by value because both locals are gone by the time of
        // the click; the buddy list is held by reference and must outlive the sheet. Closing the
        // sheet by Escape sends no answer from here.
        connect(button, &QPushButton::clicked, this, [this, &buddies, request, choice] {
            buddies.answerBuddyRequest(request, choice.accept, choice.addBack);
            accept();
        });
        row->addWidget(button);
    }
    layout->addLayout(row);
    setFixedWidth(380);
}

OperatorNoticeSheet::OperatorNoticeSheet(Operators& operators, QWidget* parent) : QDialog(parent) {
    setObjectName("operatorNoticeSheet");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 20);
    layout->setSpacing(10);
    layout->addWidget(textLabel(QStringLiteral("From the Velmorin operators"), TextRole::headline, "noticeTitle"));
    // A notice that is already gone gives an empty line instead of an error.
    layout->addWidget(textLabel(QString::fromStdString(operators.operatorNotice().value_or("")), TextRole::body,
                                "noticeText"));
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName("ok");
    // Return presses OK here, unlike in the request sheet, since there is nothing to choose.
    ok->setDefault(true);
    // Closing the sheet clears the notice, whichever way it closes.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    layout->addLayout(row);
    setFixedWidth(380);
}

} // namespace velmorin
