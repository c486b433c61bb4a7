/*
 * Builds the common parts of the app's dialogs and keeps their text colours in step with the
 * palette around them. sheetColumn sets up the dialog and its title, the caller fills the column,
 * and buttonRow or addDoneRow supplies the closing buttons. An error line starts hidden and is
 * shown by showError, directly or through the callback from closeOrShowRefusal. Colours are either
 * set once with setInk or renewed by a FollowedInk object living as a child of the widget.
 */
#include "app/widgets/sheet_look.hpp"

#include "app/appearance/theme.hpp"
#include "app/widgets/plain_text.hpp"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin::SheetLook {

// Both roles are set because labels paint with WindowText and text fields with Text. The rest of
// the widget's palette is carried over unchanged.
void setInk(QWidget& widget, const QColor& color) {
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    widget.setPalette(palette);
}

namespace {

// The parent's palette is read rather than the widget's own, which already holds the ink derived
// earlier. A widget without a parent goes by the application's palette.
QPalette surroundings(const QWidget& widget) {
    const QWidget* around = widget.parentWidget();
    return around != nullptr ? around->palette() : QApplication::palette();
}

// Keeps a widget's ink derived from its surroundings' palette: taken anew when the palette around it
// changes (light to dark, or the widget put into a window of another palette).
class FollowedInk : public QObject {
public:
    // As a child of the widget, the follower is deleted with it and needs no owner. The ink is
    // applied at once, without waiting for a first palette change.
    FollowedInk(QWidget& widget, SheetLook::InkRule rule) : QObject(&widget), widget_(widget), rule_(std::move(rule)) {
        widget.installEventFilter(this);
        apply();
    }

    static FollowedInk* of(QWidget& widget) {
        for (QObject* child : widget.children()) {
            // The class declares no Q_OBJECT, so findChild could not tell it from other QObjects;
            // dynamic_cast can.
            if (auto* found = dynamic_cast<FollowedInk*>(child); found != nullptr) {
                return found;
            }
        }
        return nullptr;
    }

    void take(SheetLook::InkRule rule) {
        rule_ = std::move(rule);
        apply();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // ParentChange matters because a widget is often given its ink before a layout puts it
        // into its window.
        if (watched == &widget_ && (event->type() == QEvent::PaletteChange || event->type() == QEvent::ParentChange)) {
            apply();
        }
        return false;
    }

private:
    void apply() {
        const QColor ink = rule_(surroundings(widget_));
        // Setting the ink itself raises PaletteChange, which leads back here through eventFilter.
        // The second pass finds both roles already right and stops; without this test the two
        // would call each other endlessly.
        if (widget_.palette().color(QPalette::WindowText) != ink || widget_.palette().color(QPalette::Text) != ink) {
            setInk(widget_, ink);
        }
    }

    QWidget& widget_;
    SheetLook::InkRule rule_;
};

QColor secondaryOf(const QPalette& around) {
    QColor ink = around.color(QPalette::WindowText);
    // The opacity is set, not multiplied: a surrounding ink already at 0.5 also comes out at 0.6.
    ink.setAlphaF(0.6F);
    return ink;
}

} // namespace

void followInk(QWidget& widget, InkRule rule) {
    // One follower per widget: two with different rules would each answer the other's palette
    // change by putting their own colour back. A later rule therefore replaces the earlier one.
    if (FollowedInk* existing = FollowedInk::of(widget); existing != nullptr) {
        existing->take(std::move(rule));
        return;
    }
    new FollowedInk(widget, std::move(rule));
}

void makeSecondary(QWidget& widget) {
    QColor own = widget.palette().color(QPalette::WindowText);
    // The comparison is made once, at this call, against the parent the widget has now. A widget
    // given a parent later is judged by the application's palette.
    if (own != surroundings(widget).color(QPalette::WindowText)) {
        // A widget with an ink of its own (white on a strip) keeps it, at the secondary opacity.
        own.setAlphaF(0.6F);
        // No rule is installed here, so this ink does not follow later changes of the
        // surroundings.
        setInk(widget, own);
        return;
    }
    followInk(widget, secondaryOf);
}

QLabel* wrappingLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new WrappingLabel(text, parent);
    label->setFont(font);
    return label;
}

QLabel* wrappingLabel(const QString& text, TextRole role) {
    return wrappingLabel(text, TextStyles::font(role));
}

QVBoxLayout* sheetColumn(QDialog& sheet, const SheetFrame& frame) {
    sheet.setObjectName(QString::fromLatin1(frame.objectName));
    sheet.setWindowTitle(PlainText::title(frame.title));
    sheet.setFixedWidth(frame.width);
    auto* column = new QVBoxLayout(&sheet);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(frame.spacing);
    // The sheet is as tall as its content, whose wrapped texts settle their heights once laid out.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // The title spans the column, which holds the sheet at its width.
    QLabel* title = wrappingLabel(frame.title, frame.titleFont, &sheet);
    title->setObjectName("sheetTitle");
    // The 40 is the column's left and right margins of 20 each: a frame 420 wide gives a title of
    // 380, and the margins bring the sheet back to 420. Change the two together.
    title->setFixedWidth(frame.width - 40);
    column->addWidget(title);
    return column;
}

void clear(QLayout& layout) {
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so the widget is hidden now to keep it from
            // showing beside whatever replaces it. Waiting also lets a button's own click handler
            // clear the layout the button is in.
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

QLabel* errorLine(QWidget* parent) {
    auto* line = new WrappingLabel(QString(), parent);
    line->setObjectName("errorLine");
    line->setFont(TextStyles::font(TextRole::caption));
    followInk(*line, &Theme::destructive);
    // Hidden, it takes no room in the column until there is an error to show.
    line->hide();
    return line;
}

void showError(QLabel& line, const std::optional<std::string>& error) {
    line.setText(error ? QString::fromStdString(*error) : QString());
    // Visibility follows whether there is an error, not whether it has words: an empty string
    // still shows the line, and no value clears and hides it.
    line.setVisible(error.has_value());
}

QLineEdit* secureField(const QString& placeholder, const char* objectName) {
    auto* field = new QLineEdit;
    field->setObjectName(objectName);
    field->setEchoMode(QLineEdit::Password);
    field->setPlaceholderText(placeholder);
    // A placeholder vanishes once something is typed, so the same words also serve as the name a
    // screen reader gives the field.
    field->setAccessibleName(placeholder);
    field->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhHiddenText);
    return field;
}

QPushButton* destructiveButton(const QString& text, const char* objectName, QWidget* parent) {
    auto* button = new QPushButton(text, parent);
    button->setObjectName(objectName);
    button->setAutoDefault(false);
    setInk(*button, QColor(0xff, 0x3b, 0x30));
    QPalette palette = button->palette();
    // A button's caption is painted in ButtonText, which setInk leaves alone. The palette is read
    // again after setInk so that its two roles are kept.
    palette.setColor(QPalette::ButtonText, QColor(0xff, 0x3b, 0x30));
    button->setPalette(palette);
    return button;
}

std::function<void(const std::optional<std::string>&)> closeOrShowRefusal(QDialog& sheet, QLabel& errorLine) {
    // The answer may arrive after the sheet is gone, so both are held by QPointer, which turns
    // null when its object is deleted, and the callback then does nothing. A refusal leaves the
    // sheet open for another try.
    return [sheet = QPointer<QDialog>(&sheet), line = QPointer<QLabel>(&errorLine)](const std::optional<std::string>& refusal) {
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

// The row is returned unplaced and the action button unconnected: the caller adds the one to the
// sheet's layout, which gives the buttons their parent, and connects the other. Only Cancel is
// wired here.
ButtonRow buttonRow(QDialog& sheet, const QString& action, const char* actionName, ActionRole role) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"));
    cancel->setObjectName("cancel");
    cancel->setAutoDefault(false);
    // A dialog's Escape rejects it; an outstanding request is not withdrawn.
    QObject::connect(cancel, &QPushButton::clicked, &sheet, &QDialog::reject);
    QPushButton* act = role == ActionRole::destructive ? destructiveButton(action, actionName) : new QPushButton(action);
    act->setObjectName(actionName);
    // Buttons in a dialog are auto-default unless told otherwise, and Return in a field could then
    // press one.
    act->setAutoDefault(false);
    row->addWidget(cancel);
    row->addWidget(act);
    return {row, cancel, act};
}

// Unlike buttonRow, this places its row in the column itself, at the end, so it is called after
// the content has been added.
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
