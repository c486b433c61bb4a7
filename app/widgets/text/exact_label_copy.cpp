#include "app/widgets/text/exact_label_copy.hpp"

#include "app/widgets/helpers/kept_child.hpp"
#include "app/widgets/layout/popup_placement.hpp"
#include "app/widgets/text/exact_copy.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>

namespace velmorin::ExactLabelCopy {

namespace {

// A label whose selection is Qt's: a plain one the member can select in. A label that draws its own
// selection (WrappingLabel) has none of Qt's and copies on its own.
QLabel* selectableLabel(QObject* watched) {
    auto* label = qobject_cast<QLabel*>(watched);
    const Qt::TextInteractionFlags selecting = Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
    if (label == nullptr || (label->textInteractionFlags() & selecting) == 0 ||
        PlainByDefault::drawsMarkup(*label)) {
        return nullptr;
    }
    return label;
}

// What the selection stands for of the text the label was given: outside text shows otherwise than
// it was sent (outside_text.hpp), and a copy gives what was sent.
QString selected(const QLabel& label) {
    const int from = label.selectionStart();
    if (from < 0) {
        return QString();
    }
    const int to = from + static_cast<int>(label.selectedText().size());
    const PlainByDefault::SentText sent = PlainByDefault::sentText(label);
    if (sent.parts.empty()) {
        return ExactCopy::slice(label.text(), from, to);
    }
    const auto start = static_cast<int>(ExactCopy::slice(label.text(), 0, from).size());
    const auto length = static_cast<int>(ExactCopy::slice(label.text(), from, to).size());
    return sent.slice(start, start + length);
}

void copy(const QLabel& label, QClipboard::Mode mode) {
    const QString text = selected(label);
    if (!text.isEmpty() &&
        (mode == QClipboard::Clipboard || QGuiApplication::clipboard()->supportsSelection())) {
        QGuiApplication::clipboard()->setText(text, mode);
    }
}

void selectAll(QLabel& label) {
    // A document takes "\r\n" as one position.
    const QString& text = label.text();
    label.setSelection(0, static_cast<int>(text.size() - text.count(QStringLiteral("\r\n"))));
    copy(label, QClipboard::Selection);
}

void showMenu(QLabel& label, const QPoint& where) {
    auto* menu = new QMenu(&label);
    menu->setObjectName("labelMenu");
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* copying =
        menu->addAction(QStringLiteral("Copy"), &label, [&label] { copy(label, QClipboard::Clipboard); });
    copying->setObjectName("copy");
    copying->setEnabled(label.hasSelectedText());
    menu->addAction(QStringLiteral("Select All"), &label, [&label] { selectAll(label); })
        ->setObjectName("selectAll");
    PopupPlacement::popUp(*menu, where);
}

// Sees every event of the application: it looks at the type before anything else.
class LabelCopies : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        switch (event->type()) {
        case QEvent::KeyPress:
            if (QLabel* label = selectableLabel(watched);
                label != nullptr && label->hasSelectedText() &&
                static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
                copy(*label, QClipboard::Clipboard);
                return true;
            }
            return false;
        case QEvent::ContextMenu:
            if (QLabel* label = selectableLabel(watched);
                label != nullptr && label->contextMenuPolicy() == Qt::DefaultContextMenu) {
                showMenu(*label, static_cast<QContextMenuEvent*>(event)->globalPos());
                return true;
            }
            return false;
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
            // Qt puts its own copy in the selection as the label takes the event; this one follows it.
            if (QLabel* label = selectableLabel(watched)) {
                QMetaObject::invokeMethod(
                    label, [label] { copy(*label, QClipboard::Selection); }, Qt::QueuedConnection);
            }
            return false;
        default:
            return false;
        }
    }
};

} // namespace

void install(QApplication& application) {
    // Once: a second install finds the filter among the application's children.
    keptChild<LabelCopies>(application, [&application] {
        auto* filter = new LabelCopies(&application);
        application.installEventFilter(filter);
        return filter;
    });
}

} // namespace velmorin::ExactLabelCopy
