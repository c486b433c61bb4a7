#include "app/account/report_sheet.hpp"

#include "app/account/account_rules.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/wrapping_label.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/operators.hpp"
#include "clientkit/text/report_reason_label.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// How many lines a heading and a line naming the member take at most.
constexpr int headingLines = 2;
constexpr int toggleLines = 3;

constexpr int reportSheetWidth = 420;

Sentence reportTitle(const ReportTarget& target) {
    return Sentence::of("Report %1", {target.name});
}
Sentence alsoBlock(const ReportTarget& target) {
    return Sentence::of("Also block %1", {target.name});
}

// The evidence, one line a row: who wrote it in bold, then what they wrote, both as plain text.
void showEvidence(QScrollArea& area, const std::vector<ReportedLine>& lines) {
    area.setFixedHeight(AccountRules::evidencePreviewHeight(lines.size()));
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(6, 6, 6, 6);
    column->setSpacing(2);
    for (const ReportedLine& line : lines) {
        auto* row = new QWidget;
        row->setObjectName("evidenceLine");
        auto* items = new QHBoxLayout(row);
        items->setContentsMargins(0, 0, 0, 0);
        items->setSpacing(4);
        // Who and what, each cut to a few lines: a copy still gives them as they were sent.
        auto* from = new WrappingLabel;
        PlainByDefault::setMixedText(*from, Sentence::of("%1:", {line.from}));
        TextStyles::give(*from, TextRole::caption, [](QFont& font) { font.setBold(true); });
        from->setObjectName("evidenceFrom");
        items->addWidget(from, 0, Qt::AlignTop);
        QLabel* text = SheetLook::outsideLabel(line.text, OutsideText::Shape::paragraph, TextRole::caption);
        text->setObjectName("evidenceText");
        items->addWidget(text, 1, Qt::AlignTop);
        column->addWidget(row);
    }
    column->addStretch(1);
    // The lines shown before, if any, go with the widget this one replaces.
    area.setWidget(content);
    // The area gives what it holds a ground of its own; the tint behind shows instead.
    content->setAutoFillBackground(false);
}

QScrollArea* evidencePreview(const std::vector<ReportedLine>& lines) {
    auto* area = new QScrollArea;
    area->setObjectName("evidence");
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // The rounded tint shows through the view and the lines: neither fills a ground of its own. No
    // style sheet: one would freeze the lines' palette in the look it was polished in.
    area->viewport()->setAutoFillBackground(false);
    // Grey at 8 % over the ground, light or dark.
    PaletteRules::rounded(*area, 5, [](const QPalette& around) {
        return PaletteRules::tinted(around, QColor(128, 128, 128), 0.08);
    });
    showEvidence(*area, lines);
    return area;
}

void setToggleWords(QCheckBox& box, const Sentence& words) {
    box.setAccessibleName(OutsideText::shownSentence(words));
    if (auto* label = box.parentWidget()->findChild<QLabel*>(box.objectName() + QStringLiteral("Label"))) {
        PlainByDefault::setMixedText(*label, words);
    }
}

// A toggle whose words wrap: names and rooms may be long and unbroken.
// A label of the app's words around the member's name: a hostile name takes a few of its lines, not
// the screen.
QLabel* boundedLabel(const Sentence& text, TextRole role, int lines) {
    auto* label = new WrappingLabel;
    PlainByDefault::setMixedText(*label, text);
    TextStyles::give(*label, role);
    label->setMostLines(lines);
    return label;
}

QCheckBox* wrappingToggle(QVBoxLayout& column, const Sentence& words, const char* objectName) {
    auto* row = new QHBoxLayout;
    row->setSpacing(4);
    auto* box = new QCheckBox;
    box->setObjectName(objectName);
    box->setAccessibleName(OutsideText::shownSentence(words));
    box->setChecked(true);
    row->addWidget(box, 0, Qt::AlignTop);
    QLabel* label = boundedLabel(words, TextRole::body, toggleLines);
    label->setObjectName(QString::fromLatin1(objectName) + QStringLiteral("Label"));
    row->addWidget(label, 1);
    column.addLayout(row);
    return box;
}

} // namespace

ReportSheet::ReportSheet(BuddyList& buddies, Operators& operators, ReportTarget target, QWidget* parent)
    : QDialog(parent), buddies_(buddies), operators_(operators), target_(std::move(target)),
      form_(new QWidget), reason_(new QComboBox), note_(new QPlainTextEdit), error_(SheetLook::errorLine()) {
    setObjectName("reportSheet");
    setWindowTitle(PlainText::title(reportTitle(target_)));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(20, 20, 20, 20);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    FaceSizes::hold(*form_, {.fixedWidth = reportSheetWidth - 40});
    auto* column = new QVBoxLayout(form_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    heading_ = boundedLabel(reportTitle(target_), TextRole::headline, headingLines);
    heading_->setObjectName("reportHeading");
    column->addWidget(heading_);

    reason_->setObjectName("reason");
    // Measured by a few letters of the face it is in, not by its reasons' words as they measured once.
    reason_->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    reason_->setMinimumContentsLength(16);
    for (const auto& [reason, word] : WordSet<ReportReason>::words) {
        reason_->addItem(qs(std::string(label(reason))), static_cast<int>(reason));
    }
    auto* reasonRow = new QFormLayout;
    // The question stands above the reasons when a larger face leaves no room beside them; squeezed
    // beside them it would vanish.
    reasonRow->setRowWrapPolicy(QFormLayout::WrapLongRows);
    // The reasons take the row's width, whatever their words measure in the face of the moment.
    reasonRow->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    reasonRow->addRow(QStringLiteral("What's wrong?"), reason_);
    column->addLayout(reasonRow);

    auto* noteColumn = new QVBoxLayout;
    noteColumn->setSpacing(4);
    QLabel* noteLabel =
        SheetLook::wrappingLabel("Anything else the operators should know? (optional)", TextRole::caption);
    noteLabel->setForegroundRole(QPalette::PlaceholderText);
    noteColumn->addWidget(noteLabel);
    note_->setObjectName("note");
    FaceSizes::hold(*note_, {.minimumHeight = 60, .maximumHeight = 60});
    note_->setTabChangesFocus(true);
    noteColumn->addWidget(note_);
    column->addLayout(noteColumn);

    if (!target_.evidence.empty()) {
        includeMessages_ =
            wrappingToggle(*column, AccountRules::evidenceToggleText(target_.evidence.size(), target_.source),
                           "includeMessages");
        QScrollArea* preview = evidencePreview(target_.evidence);
        evidence_ = preview;
        column->addWidget(preview);
        QLabel* only = SheetLook::wrappingLabel(
            "Only these messages are sent, and only to the server's operators.", TextRole::caption2);
        only->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(only);
        connect(includeMessages_, &QCheckBox::toggled, this, [preview, only](bool on) {
            preview->setVisible(on);
            only->setVisible(on);
        });
    }
    if (!buddies_.isBlocked(target_.name)) {
        alsoBlock_ = wrappingToggle(*column, alsoBlock(target_), "alsoBlock");
    }
    column->addWidget(error_);
    SheetLook::ButtonRow buttons = SheetLook::buttonRow(*this, QStringLiteral("Send Report"), "sendReport");
    action_ = buttons.action;
    notYet_ = buttons.notYet;
    column->addLayout(buttons.row);
    outer->addWidget(form_);
    action_->setDefault(true);
    connect(action_, &QPushButton::clicked, this, &ReportSheet::send);
}

void ReportSheet::retarget(ReportTarget target) {
    if (target == target_) {
        return;
    }
    target_ = std::move(target);
    setWindowTitle(PlainText::title(reportTitle(target_)));
    PlainByDefault::setMixedText(*heading_, reportTitle(target_));
    if (includeMessages_ != nullptr) {
        setToggleWords(*includeMessages_,
                       AccountRules::evidenceToggleText(target_.evidence.size(), target_.source));
        showEvidence(*evidence_, target_.evidence);
    }
    if (alsoBlock_ != nullptr) {
        setToggleWords(*alsoBlock_, alsoBlock(target_));
    }
}

void ReportSheet::send() {
    sending_ = true;
    GreyReason::apply(*action_, *notYet_, AccountRules::sendReportNotYet(sending_));
    SheetLook::showError(*error_, std::nullopt);
    const bool withEvidence = includeMessages_ != nullptr && includeMessages_->isChecked();
    QPointer<ReportSheet> self(this);
    operators_.report(
        target_.name, static_cast<ReportReason>(reason_->currentData().toInt()),
        note_->toPlainText().trimmed().toStdString(),
        withEvidence ? target_.evidence : std::vector<ReportedLine>{}, target_.room, std::nullopt,
        [self](const std::optional<Sentence>& error) {
            if (!self) {
                return;
            }
            self->sending_ = false;
            GreyReason::apply(*self->action_, *self->notYet_, AccountRules::sendReportNotYet(self->sending_));
            if (error) {
                SheetLook::showError(*self->error_, error);
                return;
            }
            // Asked for only now that the report is in, with the toggle on and no block yet.
            const bool wanted = self->alsoBlock_ != nullptr && self->alsoBlock_->isChecked();
            const bool block =
                AccountRules::blocksAfterReport(wanted, self->buddies_.isBlocked(self->target_.name));
            if (block) {
                self->buddies_.block(self->target_.name);
            }
            self->showThanks(block);
        });
}

void ReportSheet::showThanks(bool blocked) {
    form_->hide();
    layout()->removeWidget(form_);
    auto* thanks = new QWidget;
    thanks->setObjectName("thanks");
    FaceSizes::hold(*thanks, {.fixedWidth = reportSheetWidth - 40});
    auto* column = new QVBoxLayout(thanks);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* title = new QHBoxLayout;
    auto* mark = new QLabel;
    PaletteRules::symbol(*mark, "checkmark.circle.fill", 16, QPalette::WindowText);
    title->addWidget(mark, 0, Qt::AlignTop);
    title->addWidget(
        SheetLook::wrappingLabel("Thanks. The Velmorin operators will take a look.", TextRole::headline), 1);
    column->addLayout(title);
    if (blocked) {
        QLabel* also = boundedLabel(Sentence::of("You've also blocked %1.", {target_.name}), TextRole::body,
                                    toggleLines);
        also->setObjectName("alsoBlocked");
        also->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(also);
    }
    QPushButton* done = SheetLook::addDoneRow(*this, *column);
    layout()->addWidget(thanks);
    action_->setDefault(false);
    done->setDefault(true);
}

} // namespace velmorin
