/*
 * Lays out one report from top to bottom: header, facts, note, evidence, and then either the
 * resolve form or the outcome. The report's own text is drawn once from the copy in report_. The
 * form keeps its values in the pane's form: each edit is written there at once, and the button
 * calls the pane's resolve(), which reads them back. The fields don't listen for changes to that
 * form, so showing reset values takes a newly built widget.
 */
#include "app/admin/reports_pane_detail.hpp"

#include "app/admin/admin_look.hpp"
#include "app/admin/admin_result.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/admin/evidence_marks.hpp"
#include "app/admin/evidence_marks_rules.hpp"
#include "app/admin/member_detail.hpp"
#include "app/admin/member_detail_rules.hpp"
#include "app/admin/reports_pane.hpp"
#include "app/widgets/colour/link_ink.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"
#include "app/widgets/layout/flow_layout.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/wrapping_label.hpp"
#include "app/widgets/time/time_texts.hpp"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// How many characters of a sender's name an evidence line gives room to on one line.
constexpr int nameRoom = 24;

// A template so that plain strings and Sentences can both be passed on to AdminLook::text(). The
// font is copied, changed and set again because a widget hands out its font read-only.
template <class Text> QLabel* bold(const Text& text) {
    QLabel* label = AdminLook::text(text);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

// A message or a note as sent: a paragraph's few lines in the detail's column, however narrow, the
// last ending in an ellipsis; a copy gives the whole.
QLabel* selectable(const OutsideWords& text) {
    QLabel* label = AdminLook::text(text);
    // The cast is unchecked: it relies on AdminLook::text() making a WrappingLabel for outside
    // words.
    static_cast<WrappingLabel*>(label)->setMostLines(OutsideText::paragraphBounds.lines);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

// A titled text field bound to a text of the form.
QWidget* titledField(const QString& title, const QString& prompt, std::string& bound, const char* name) {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    column->addWidget(AdminLook::text(title.toStdString()));
    // The field gets its starting text before the connection below is made, so filling it doesn't
    // write back to the bound string.
    auto* field = new QLineEdit(qs(bound));
    field->setObjectName(name);
    field->setPlaceholderText(prompt);
    field->setAccessibleName(title);
    // The lambda holds a reference to the bound string, so the string must outlive the field. Here
    // it is a member of the pane's form, and the pane outlives its detail.
    QObject::connect(field, &QLineEdit::textChanged, box,
                     [&bound](const QString& text) { bound = text.toStdString(); });
    column->addWidget(field);
    return box;
}

} // namespace

// The report is copied, so the detail stays whole when the pane's list is replaced by a reload.
// The pane is held by reference, because the form and the runner have to be the shared ones.
AdminReportDetail::AdminReportDetail(const AdminReport& report, AdminReportsPane& pane, QWidget* parent)
    : QWidget(parent), report_(report), pane_(pane) {
    setObjectName("reportDetail");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addWidget(header());
    column->addWidget(facts());
    if (!report_.note.empty()) {
        auto* note = new QGroupBox(QStringLiteral("Note"));
        auto* inside = new QVBoxLayout(note);
        QLabel* text = selectable(report_.note);
        text->setObjectName("note");
        inside->addWidget(text);
        column->addWidget(note);
    }
    column->addWidget(evidence());
    // A resolved report gets no form, so nothing in its detail leads to the pane's resolve().
    column->addWidget(report_.open ? resolveForm() : resolved());
    column->addStretch(1);
}

QWidget* AdminReportDetail::header() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    QLabel* title = bold(ReportsPaneRules::header(report_));
    title->setObjectName("header");
    // Starts from the label's own font, which is already bold, so the larger title keeps its
    // weight.
    QFont big = title->font();
    big = TextStyles::scaled(big, 1.2);
    title->setFont(big);
    // The title takes all the spare width, which pushes the time to the right edge. The time
    // doesn't wrap, so a long title gives way instead.
    row->addWidget(title, 1);
    QLabel* at = AdminLook::text(TimeTexts::dateTime(report_.at).toStdString());
    at->setWordWrap(false);
    at->setForegroundRole(QPalette::PlaceholderText);
    row->addWidget(at, 0, Qt::AlignTop);
    return box;
}

QWidget* AdminReportDetail::facts() {
    auto* box = new QWidget;
    QGridLayout* grid = factGrid(*box);
    // About and From are added for each report, while Shared, Room and History appear only when
    // their rule returns text. The lambda captures by reference and is used only inside this
    // method.
    auto add = [&](const char* label, QWidget* value) { addFact(*grid, label, value); };

    auto* about = new QWidget;
    auto* aboutRow = new QHBoxLayout(about);
    aboutRow->setContentsMargins(0, 0, 0, 0);
    QLabel* target = bold(ReportsPaneRules::about(report_));
    target->setObjectName("about");
    aboutRow->addWidget(target);
    if (const auto as = ReportsPaneRules::reportedAs(report_)) {
        QLabel* seen = AdminLook::text(*as);
        seen->setObjectName("reportedAs");
        seen->setForegroundRole(QPalette::PlaceholderText);
        aboutRow->addWidget(seen);
    }
    auto* view = new QPushButton(QStringLiteral("View Member"));
    view->setObjectName("viewMember");
    view->setFlat(true);
    // Reads as a link on whatever it stands on: a skin's paper too.
    PaletteRules::linkText(*view);
    const int64_t number = report_.target;
    connect(view, &QPushButton::clicked, this, [this, number] { pane_.viewMember(number); });
    aboutRow->addWidget(view);
    // Takes up the spare width, so the name, the earlier name and the link stay together at the
    // left.
    aboutRow->addStretch(1);
    add("About", about);
    if (const auto share = ReportsPaneRules::shared(report_)) {
        add("Shared", bold(*share));
    }
    if (const auto room = ReportsPaneRules::room(report_)) {
        add("Room", bold(*room));
    }
    add("From", AdminLook::text(ReportsPaneRules::from(report_)));
    if (const auto history = ReportsPaneRules::history(report_)) {
        QLabel* others = AdminLook::text(*history);
        others->setObjectName("history");
        AdminLook::makeColored(*others, &AdminLook::orange);
        add("History", others);
    }
    return box;
}

QWidget* AdminReportDetail::evidence() {
    // Without messages a single line replaces the whole group, so the counted title and the
    // footnote appear only where there is evidence.
    if (report_.evidence.empty()) {
        QLabel* none = AdminLook::text("No messages attached.");
        none->setObjectName("noEvidence");
        none->setForegroundRole(QPalette::PlaceholderText);
        return none;
    }
    auto* group = new QGroupBox(qs(ReportsPaneRules::evidenceTitle(report_)));
    group->setObjectName("evidence");
    auto* column = new QVBoxLayout(group);
    column->setSpacing(3);
    int index = 0;
    for (const ReportedLine& line : report_.evidence) {
        auto* row = new QWidget;
        // Rows are numbered from 0 in the order of the evidence, so three messages are named
        // line0, line1 and line2.
        row->setObjectName(QStringLiteral("line%1").arg(index++));
        auto* items = new QHBoxLayout(row);
        items->setContentsMargins(0, 0, 0, 0);
        items->setSpacing(4);
        // A line without a time starts with the sender's name, and no space is held for the time.
        if (line.at) {
            QLabel* time = AdminLook::caption(ReportsPaneRules::lineTime(*line.at));
            time->setObjectName("time");
            time->setWordWrap(false);
            items->addWidget(time, 0, Qt::AlignTop);
        }
        // A name's room before the words: a longer one wraps onto a row's few lines there, and the
        // words keep the rest of the row.
        QLabel* from = AdminLook::inRow(bold(Sentence::outside(line.from) + ": "));
        from->setObjectName("from");
        // Measured in the label's own font, so the limit grows with the text size: at an average
        // of 7 pixels a character it is 7 * 24 = 168 pixels. Being a maximum, it leaves short
        // names their natural width.
        from->setMaximumWidth(from->fontMetrics().averageCharWidth() * nameRoom);
        items->addWidget(from, 0, Qt::AlignTop);
        QLabel* text = selectable(line.text);
        text->setObjectName("text");
        items->addWidget(text, 1, Qt::AlignTop);
        // Without a verdict the mark takes no room, and no gap is left for it.
        auto* mark = new EvidenceCheck(line.verified, row);
        // The mark was made as a child of the row, so the row deletes it even when it isn't put in
        // the layout.
        if (EvidenceMarks::mark(line.verified)) {
            items->addSpacing(4);
            items->addWidget(mark, 0, Qt::AlignTop);
        }
        column->addWidget(row);
    }
    QLabel* footnote = AdminLook::caption(std::string(ReportsPaneRules::footnote));
    footnote->setObjectName("footnote");
    footnote->setContentsMargins(0, 4, 0, 0);
    column->addWidget(footnote);
    return group;
}

QWidget* AdminReportDetail::resolveForm() {
    // A reference to the pane's form and not a copy. A detail that is built again starts from
    // whatever the form holds then.
    ReportsPaneRules::Form& form = pane_.form();
    auto* group = new QGroupBox(QStringLiteral("Resolve"));
    group->setObjectName("resolve");
    auto* column = new QVBoxLayout(group);
    column->setSpacing(8);
    column->addWidget(AdminLook::text("Action"));
    // Makes the radio buttons exclusive and gives each an id. It isn't a widget and enters no
    // layout, so it needs the group as its parent to be deleted with it.
    auto* choices = new QButtonGroup(group);
    // The choices wrap onto a second line where the detail is narrow.
    auto* choiceBox = new QWidget;
    auto* choiceRow = new FlowLayout(12, choiceBox);
    choiceRow->setContentsMargins(0, 0, 0, 0);
    // Ids count up from 0 in the order of the choices, so the id of a clicked button is also its
    // index in that array. The handler below relies on this.
    int id = 0;
    for (const ReportsPaneRules::Choice& choice : ReportsPaneRules::choices) {
        auto* radio = new QRadioButton(qs(choice.title));
        radio->setObjectName(qs(choice.resolution));
        radio->setChecked(form.resolution == choice.resolution);
        choices->addButton(radio, id++);
        choiceRow->addWidget(radio);
    }
    column->addWidget(choiceBox);

    auto* daysBox = new QWidget;
    auto* daysRow = new QHBoxLayout(daysBox);
    daysRow->setContentsMargins(0, 0, 0, 0);
    auto* days = new QSpinBox;
    days->setObjectName("days");
    // The range has to come before the value: a spin box holds its value within its range, which
    // is 0 to 99 by default, so 200 days set first would turn into 99.
    days->setRange(1, 365);
    days->setValue(static_cast<int>(form.days));
    days->setAccessibleName(QStringLiteral("Days"));
    QLabel* daysTitle = AdminLook::text(MemberDetailRules::daysTitle(form.days));
    daysTitle->setObjectName("daysTitle");
    // Connected after setValue(), so filling the box doesn't write to the form. The title is
    // derived from the number, so it is set again with each change.
    connect(days, &QSpinBox::valueChanged, this, [this, daysTitle](int value) {
        pane_.form().days = value;
        daysTitle->setText(qs(MemberDetailRules::daysTitle(value)));
    });
    daysRow->addWidget(days);
    daysRow->addWidget(daysTitle, 1);
    column->addWidget(daysBox);

    // Kept in a variable because it is shown for one action only. The note below stays visible for
    // each of them.
    QWidget* warning = titledField(QStringLiteral("Warning they'll see (optional)"),
                                   QStringLiteral("Please keep Velmorin friendly."), form.warning, "warning");
    column->addWidget(warning);
    column->addWidget(titledField(
        QStringLiteral("Note for the record (and the reason they see, for kicks, suspensions, and bans)"), {},
        form.reason, "reason"));

    auto* last = new QHBoxLayout;
    last->addWidget(new AdminResult(pane_.runner(), {}, SecretClipboard::shared()), 1);
    last->addStretch();
    auto* button = new QPushButton;
    button->setObjectName("resolveButton");
    // These let Return press the button while it has the focus. Return typed in a text field
    // reaches it through the connections made further down.
    button->setDefault(true);
    button->setAutoDefault(true);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    last->addWidget(button, 0, Qt::AlignTop);
    column->addLayout(last);

    // The one place that fits the form to the chosen action and the runner's state. It runs when a
    // choice is clicked, when the runner becomes busy or free, and once at the end of this method.
    // Choosing suspend shows the days and hides the warning; choosing dismiss hides both. The
    // pointers are captured by value because the lambda outlives this method.
    auto follow = [this, daysBox, warning, button] {
        const std::string& chosen = pane_.form().resolution;
        // Hiding a field doesn't clear it, so a number or a warning is still there when its action
        // is chosen again.
        daysBox->setVisible(chosen == ReportResolution::suspend);
        warning->setVisible(chosen == ReportResolution::warn);
        button->setText(qs(ReportsPaneRules::buttonTitle(chosen)));
        button->setEnabled(!pane_.runner().busy());
    };
    // The signal comes from clicks and not from setChecked(), so building the buttons leaves the
    // form alone. The form must be updated before follow(), which reads the resolution from it.
    connect(choices, &QButtonGroup::idClicked, this, [this, follow](int chosen) {
        pane_.form().resolution =
            std::string(ReportsPaneRules::choices[static_cast<std::size_t>(chosen)].resolution);
        follow();
    });
    // The button is the context object, so the connection ends with it. The runner belongs to the
    // pane and goes on after this detail is replaced, when the captured widgets no longer exist.
    connect(&pane_.runner(), &AdminRunner::busyChanged, button, follow);
    connect(button, &QPushButton::clicked, this, [this] { pane_.resolve(); });
    // Return in either field presses the resolve button.
    for (auto* field : group->findChildren<QLineEdit*>()) {
        // click() does nothing on a disabled button, so Return has no effect while the runner is
        // busy.
        connect(field, &QLineEdit::returnPressed, button, &QPushButton::click);
    }
    // Gives the button its first text and hides the fields that don't apply. By now both boxes
    // have a parent; making a parentless widget visible would open it as a window of its own.
    follow();
    return group;
}

QWidget* AdminReportDetail::resolved() {
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->addWidget(AdminLook::symbol("checkmark.circle", &AdminLook::green, 14));
    QLabel* label = AdminLook::text(ReportsPaneRules::resolvedLabel(report_));
    label->setObjectName("resolvedLabel");
    AdminLook::makeColored(*label, &AdminLook::green);
    row->addWidget(label, 1);
    column->addLayout(row);
    // Uses the same runner as the form does, so the result of an action still has a place once its
    // report is drawn again as resolved.
    column->addWidget(new AdminResult(pane_.runner(), {}, SecretClipboard::shared()));
    return box;
}

} // namespace velmorin
