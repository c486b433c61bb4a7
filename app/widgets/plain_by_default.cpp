#include "app/widgets/plain_by_default.hpp"

#include "app/widgets/outside_text.hpp"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTextDocument>

namespace velmorin::PlainByDefault {

namespace {

constexpr const char* richTextAllowed = "velmorinRichTextAllowed";
constexpr const char* filterName = "plainByDefault";

constexpr const char* sentTextProperty = "velmorinSentText";
constexpr const char* sentLineProperty = "velmorinSentLine";

bool allowed(const QLabel& label) { return label.property(richTextAllowed).toBool(); }

// A plain label's text as it is about to be drawn, in its shown form: whatever a window put in it,
// outside text can't hide, turn or break the words around it. The text as it was set is kept for a copy.
void showLabelText(QLabel& label) {
    if (allowed(label) || PlainByDefault::drawsMarkup(label)) {
        return;
    }
    const QString text = label.text();
    const QString shown = OutsideText::paragraph(text);
    if (shown != text) {
        PlainByDefault::setOutsideText(label, text, OutsideText::Shape::paragraph);
    }
}

// A button draws its text as one line.
void showButtonText(QAbstractButton& button) {
    const QString shown = OutsideText::line(button.text());
    if (shown != button.text()) {
        button.setText(shown);
    }
}

// The delegate of every item view that draws its items as Qt does: each item's text shown through
// OutsideText on one line, as a row is. What the model holds, and what a copy of it gives, is unchanged.
class OutsideTextItems : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QString displayText(const QVariant& value, const QLocale& locale) const override {
        return OutsideText::line(QStyledItemDelegate::displayText(value, locale));
    }
};

// A view still on the delegate Qt gave it takes the one above; a view with a delegate of its own
// draws its text through OutsideText itself.
void showItemsPlain(QAbstractItemView& view) {
    const QAbstractItemDelegate* delegate = view.itemDelegate();
    if (delegate != nullptr && delegate->metaObject() == &QStyledItemDelegate::staticMetaObject &&
        dynamic_cast<const OutsideTextItems*>(delegate) == nullptr && delegate->parent() == &view) {
        view.setItemDelegate(new OutsideTextItems(&view));
    }
}

// Sees every event of the application: a polish, a paint and a title's change are all it acts on, so it
// looks at the type first.
class PlainLabels : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::Polish:
            if (auto* label = qobject_cast<QLabel*>(watched); label != nullptr && !allowed(*label)) {
                label->setTextFormat(Qt::PlainText);
            } else if (auto* view = qobject_cast<QAbstractItemView*>(watched)) {
                showItemsPlain(*view);
            }
            return false;
        case QEvent::Paint:
            // The text may have changed since the last paint; Qt tells nothing in between.
            if (auto* label = qobject_cast<QLabel*>(watched)) {
                showLabelText(*label);
            } else if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
                showButtonText(*button);
            }
            return false;
        case QEvent::WindowTitleChange:
            if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && widget->isWindow()) {
                const QString shown = OutsideText::line(widget->windowTitle());
                if (shown != widget->windowTitle()) {
                    widget->setWindowTitle(shown);
                }
            }
            return false;
        default:
            return false;
        }
    }
};

} // namespace

void install(QApplication& application) {
    if (application.findChild<QObject*>(QLatin1String(filterName), Qt::FindDirectChildrenOnly) == nullptr) {
        auto* filter = new PlainLabels(&application);
        filter->setObjectName(QLatin1String(filterName));
        application.installEventFilter(filter);
    }
}

void allowRichText(QLabel& label) {
    label.setProperty(richTextAllowed, true);
    label.setTextFormat(Qt::RichText);
}

void setOutsideText(QLabel& label, const QString& sent, OutsideText::Shape shape) {
    const QString shown = OutsideText::shown(sent, shape);
    if (shown == sent) {
        label.setProperty(sentTextProperty, QVariant());
    } else {
        label.setProperty(sentTextProperty, sent);
        label.setProperty(sentLineProperty, shape == OutsideText::Shape::line);
    }
    label.setText(shown);
}

SentText sentText(const QLabel& label) {
    const QVariant sent = label.property(sentTextProperty);
    const OutsideText::Shape shape =
        label.property(sentLineProperty).toBool() ? OutsideText::Shape::line : OutsideText::Shape::paragraph;
    if (sent.isValid() && OutsideText::shown(sent.toString(), shape) == label.text()) {
        return {sent.toString(), shape};
    }
    return {label.text(), OutsideText::Shape::paragraph};
}

bool drawsMarkup(const QLabel& label) {
    switch (label.textFormat()) {
    case Qt::PlainText:
        return false;
    case Qt::RichText:
    case Qt::MarkdownText:
        return true;
    case Qt::AutoText:
        return Qt::mightBeRichText(label.text());
    }
    return true;
}

} // namespace velmorin::PlainByDefault
