#include "app/widgets/sheets/sheet_look.hpp"

#include "app/frame/keyboard_focus.hpp"
#include "app/widgets/controls/grey_reason.hpp"

#include "app/appearance/theme.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmorin::SheetLook {

namespace {

QLabel* wordsLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new WrappingLabel(text, parent);
    label->setFont(font);
    return label;
}

QLabel* wordsLabel(const QString& text, TextRole role, QWidget* parent) {
    auto* label = new WrappingLabel(text, parent);
    TextStyles::give(*label, role);
    return label;
}

} // namespace

QString OwnWords::text() const {
    return qs(words_);
}

QLabel* wrappingLabel(OwnWords words, const QFont& font, QWidget* parent) {
    return wordsLabel(words.text(), font, parent);
}

QLabel* wrappingLabel(const ComposedWords& words, const QFont& font, QWidget* parent) {
    return wordsLabel(words.text, font, parent);
}

QLabel* wrappingLabel(OwnWords words, TextRole role, QWidget* parent) {
    return wordsLabel(words.text(), role, parent);
}

QLabel* wrappingLabel(const ComposedWords& words, TextRole role, QWidget* parent) {
    return wordsLabel(words.text, role, parent);
}

OutsideText::Bounds outsideBounds(OutsideText::Shape shape) {
    switch (shape) {
    case OutsideText::Shape::line:
        return OutsideText::lineBounds;
    case OutsideText::Shape::paragraph:
        return OutsideText::paragraphBounds;
    }
    return OutsideText::lineBounds;
}

namespace {

// Outside text standing alone as a paragraph (a message, a note) reads in its own direction; a name
// alone on its line is isolated, in the interface's.
TextDirection::Words outsideWords(OutsideText::Shape shape) {
    return shape == OutsideText::Shape::paragraph ? TextDirection::Words::written : TextDirection::Words::app;
}

} // namespace

QLabel* outsideLabel(const QString& sent, OutsideText::Shape shape, const QFont& font, QWidget* parent) {
    QLabel* label = wordsLabel(QString(), font, parent);
    PlainByDefault::setCutText(*label, sent, shape, outsideBounds(shape), outsideWords(shape));
    return label;
}

QLabel* outsideLabel(const QString& sent, OutsideText::Shape shape, TextRole role, QWidget* parent) {
    QLabel* label = wordsLabel(QString(), role, parent);
    PlainByDefault::setCutText(*label, sent, shape, outsideBounds(shape), outsideWords(shape));
    return label;
}

QLabel* sentenceLabel(const Sentence& sentence, const QFont& font, QWidget* parent) {
    QLabel* label = wordsLabel(QString(), font, parent);
    PlainByDefault::setMixedText(*label, sentence);
    return label;
}

QLabel* sentenceLabel(const Sentence& sentence, TextRole role, QWidget* parent) {
    QLabel* label = wordsLabel(QString(), role, parent);
    PlainByDefault::setMixedText(*label, sentence);
    return label;
}

Sentence SheetTitle::sentence() const {
    return sentence_ ? *sentence_ : Sentence::words(own_);
}

namespace {

// A sheet's column, as wide as the sheet whatever its contents ask for. A fixed-size layout sizes its
// sheet by its own size hint, over the sheet's fixed width: a label or a choice box whose hint follows
// outside text (a long category arriving while the sheet is open) would widen the sheet past its
// window. The contents wrap or are cut at the sheet's width instead.
class SheetColumn : public QVBoxLayout {
public:
    SheetColumn(QWidget& sheet, int width) : QVBoxLayout(&sheet), sheet_(sheet), width_(width) {}

    QSize sizeHint() const override { return {shownWidth(), QVBoxLayout::sizeHint().height()}; }
    QSize minimumSize() const override {
        const QSize least = QVBoxLayout::minimumSize();
        return {std::min(least.width(), shownWidth()), least.height()};
    }

private:
    // The sheet's width in the face it wears now.
    int shownWidth() const { return FaceSizes::width(sheet_, width_); }

    const QWidget& sheet_;
    int width_;
};

} // namespace

QVBoxLayout* sheetColumn(QDialog& sheet, const SheetFrame& frame) {
    sheet.setObjectName(QString::fromLatin1(frame.objectName));
    const Sentence title = frame.title.sentence();
    sheet.setWindowTitle(PlainText::title(title));
    FaceSizes::hold(sheet, {.fixedWidth = frame.width});
    auto* column = new SheetColumn(sheet, frame.width);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(frame.spacing);
    // The sheet is as tall as its content, whose wrapped texts settle their heights once laid out.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // The title spans the column, which holds the sheet at its width.
    // Each outside piece of the heading (a door's target, a room) is cut on its own and isolated.
    QLabel* heading = wordsLabel(QString(), frame.titleRole, &sheet);
    PlainByDefault::setMixedText(*heading, title);
    if (frame.titleAdjust) {
        TextStyles::give(*heading, frame.titleRole, frame.titleAdjust);
    }
    heading->setObjectName("sheetTitle");
    FaceSizes::hold(*heading, {.fixedWidth = frame.width - 40});
    column->addWidget(heading);
    return column;
}

void retitle(QDialog& sheet, const SheetTitle& title) {
    const Sentence sentence = title.sentence();
    sheet.setWindowTitle(PlainText::title(sentence));
    if (auto* label = sheet.findChild<QLabel*>(QStringLiteral("sheetTitle"), Qt::FindDirectChildrenOnly)) {
        PlainByDefault::setMixedText(*label, sentence);
    }
}

void clear(QLayout& layout) {
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QLabel* errorLine(QWidget* parent) {
    auto* line = new WrappingLabel(QString(), parent);
    line->setObjectName("errorLine");
    TextStyles::give(*line, TextRole::caption);
    PaletteRules::ink(*line, &Theme::destructive);
    line->hide();
    return line;
}

void showError(QLabel& line, const std::optional<Sentence>& error) {
    FailureLine::show(line, error);
}

void showError(QLabel& line, std::nullopt_t) {
    FailureLine::show(line, std::optional<Sentence>());
}

void showRefusal(QLabel& line, const std::optional<Sentence>& refusal, QLineEdit& field) {
    showError(line, refusal);
    const QWidget* focused = field.window()->focusWidget();
    if (!refusal || (focused != nullptr && KeyboardFocus::isTypingField(*focused)) || !field.isVisible() ||
        !field.isEnabled()) {
        return;
    }
    field.setFocus(Qt::OtherFocusReason);
    field.selectAll();
}

QLineEdit* secureField(const QString& placeholder, const char* objectName) {
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    field->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
    return field;
}

QPushButton* destructiveButton(const QString& text, const char* objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    PaletteRules::ink(*button, &Theme::destructive);
    return button;
}

std::function<void(const std::optional<Sentence>&)> closeOrShowRefusal(QDialog& sheet, QLabel& errorLine) {
    return [sheet = QPointer<QDialog>(&sheet),
            line = QPointer<QLabel>(&errorLine)](const std::optional<Sentence>& refusal) {
        if (!sheet || !line) {
            return;
        }
        if (refusal) {
            showError(*line, refusal);
        } else {
            sheet->accept();
        }
    };
}

ButtonRow buttonRow(QDialog& sheet, const QString& action, const char* actionName, ActionRole role) {
    auto* row = new QHBoxLayout;
    // The reason takes the row's free room when it shows; the stretch keeps the buttons trailing.
    QLabel* notYet = GreyReason::line();
    notYet->setObjectName("notYet");
    row->addWidget(notYet, 10);
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName("cancel");
    cancel->setAutoDefault(false);
    // A dialog's Escape rejects it; an outstanding request is not withdrawn.
    QObject::connect(cancel, &QPushButton::clicked, &sheet, &QDialog::reject);
    QPushButton* act =
        role == ActionRole::destructive ? destructiveButton(action, actionName) : new QPushButton(action);
    act->setObjectName(actionName);
    act->setAutoDefault(false);
    row->addWidget(cancel);
    row->addWidget(act);
    return {row, cancel, act, notYet};
}

QPushButton* addDoneRow(QDialog& sheet, QVBoxLayout& column) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* done = new QPushButton(QStringLiteral("Done"));
    done->setObjectName("done");
    done->setAutoDefault(false);
    QObject::connect(done, &QPushButton::clicked, &sheet, &QDialog::accept);
    row->addWidget(done);
    column.addLayout(row);
    return done;
}

} // namespace velmorin::SheetLook
