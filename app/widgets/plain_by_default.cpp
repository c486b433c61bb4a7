#include "app/widgets/plain_by_default.hpp"

#include "app/widgets/outside_text.hpp"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QStyledItemDelegate>
#include <QTextDocument>

#include <algorithm>

namespace velmorin::PlainByDefault {

namespace {

constexpr const char* richTextAllowed = "velmorinRichTextAllowed";
constexpr const char* filterName = "plainByDefault";

// The pieces a label's text was made of, each as its shown and its sent text and whether they differ.
constexpr const char* sentPartsProperty = "velmorinSentParts";

void keepParts(QLabel& label, const std::vector<OutsideText::Part>& parts) {
    const bool changed = std::any_of(parts.begin(), parts.end(), [](const OutsideText::Part& part) { return part.changed; });
    if (!changed) {
        label.setProperty(sentPartsProperty, QVariant());
        return;
    }
    QStringList kept;
    for (const OutsideText::Part& part : parts) {
        kept << part.shown << part.sent << (part.changed ? QStringLiteral("1") : QString());
    }
    label.setProperty(sentPartsProperty, kept);
}

std::vector<OutsideText::Part> keptParts(const QLabel& label) {
    const QStringList kept = label.property(sentPartsProperty).toStringList();
    std::vector<OutsideText::Part> parts;
    for (qsizetype at = 0; at + 2 < kept.size(); at += 3) {
        parts.push_back({.shown = kept[at], .sent = kept[at + 1], .changed = !kept[at + 2].isEmpty()});
    }
    return parts;
}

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

namespace {

void setParts(QLabel& label, const std::vector<OutsideText::Part>& parts) {
    keepParts(label, parts);
    label.setText(OutsideText::joinedShown(parts));
}

} // namespace

void setOutsideText(QLabel& label, const QString& sent, OutsideText::Shape shape) {
    setParts(label, OutsideText::parts(sent, shape));
}

void setMixedText(QLabel& label, const std::vector<OutsideText::Piece>& pieces) {
    setParts(label, OutsideText::mixedLine(pieces));
}

SentText sentText(const QLabel& label) {
    std::vector<OutsideText::Part> parts = keptParts(label);
    // A text set since, without its pieces, is what it shows.
    if (parts.empty() || OutsideText::joinedShown(parts) != label.text()) {
        return {label.text(), {}};
    }
    return {OutsideText::joinedSent(parts), std::move(parts)};
}

QString SentText::slice(int from, int to) const {
    return parts.empty() ? text.mid(from, to - from) : OutsideText::sentSlice(parts, from, to);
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
