#pragma once
// What the sweeps over windows filled with hostile outside text share: the hostile texts, and the
// check of every open widget — labels, buttons, menu items, group boxes, tabs, window titles, item
// views and their tooltips — for outside text that Qt would take for markup or a mnemonic, a title
// marker lost, a character inserted, or a copy that differs from the text.
#include "app/widgets/wrapping_label.hpp"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolTip>
#include <QWindow>

#include <algorithm>
#include <string>
#include <vector>

namespace velmorin::testing {

// The markup of the hostile texts below, as it would stand unescaped, and the ampersand Qt would take
// for a mnemonic where the text names a command.
inline const QString outsideMarkup[] = {QStringLiteral("<h1"), QStringLiteral("<img"),
                                        QStringLiteral("<a href=\"https://evil.example")};
inline const QString outsideAmpersand = QStringLiteral("Ada & Bo");

// A 300-character address with no place to break.
inline std::string longAddress() {
    return "https://127.0.0.1/join/" + std::string(277, 'x');
}

// Names a hostile server could send.
inline std::vector<std::string> hostileNames() {
    return {
        "<h1 style=\"color:red\">Ada & Bo</h1> [*]",
        "<img src=x width=900>",
        "<a href=\"https://evil.example\">Click here</a>",
        longAddress(),
        " .. ",
        ". . .",
    };
}

inline bool holdsOutsideMarkup(const QString& text) {
    for (const QString& tag : outsideMarkup) {
        if (text.contains(tag, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

// Text Qt shows with its format guessed — a tooltip, or a label in automatic format — taken as markup.
inline bool takenAsMarkup(const QString& text) {
    return Qt::mightBeRichText(text) && holdsOutsideMarkup(text);
}

// A command's text whose lone "&" Qt would take for the mark of a mnemonic.
inline bool losesAmpersand(const QString& text) {
    return text.contains(outsideAmpersand);
}

inline QString describe(const QObject& object) {
    QString where = QString::fromLatin1(object.metaObject()->className()) + u' ' + object.objectName();
    if (const auto* action = qobject_cast<const QAction*>(&object)) {
        where += u'"' + action->text().left(60) + u'"';
    }
    if (const auto* widget = qobject_cast<const QWidget*>(&object)) {
        where += QStringLiteral(" in ") + widget->window()->windowTitle();
    }
    return where;
}

// Where the pointer may rest in a widget: its middle, and for an item view each row it shows.
inline std::vector<QPoint> restingPoints(const QWidget& widget) {
    std::vector<QPoint> points{widget.rect().center()};
    const auto* view = qobject_cast<const QAbstractItemView*>(widget.parentWidget());
    if (view == nullptr || view->viewport() != &widget || view->model() == nullptr) {
        return points;
    }
    std::vector<QModelIndex> pending{view->rootIndex()};
    while (!pending.empty()) {
        const QModelIndex parent = pending.back();
        pending.pop_back();
        for (int row = 0; row < view->model()->rowCount(parent); ++row) {
            const QModelIndex index = view->model()->index(row, 0, parent);
            const QRect place = view->visualRect(index);
            if (place.isValid() && widget.rect().contains(place.center())) {
                points.push_back(place.center());
            }
            pending.push_back(index);
        }
    }
    return points;
}

// A document that drew the hostile markup: a heading, a picture, or a link whose words are not its
// address (a link found in the text shows its own address).
inline bool documentTookMarkup(const QTextDocument& document) {
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block.blockFormat().headingLevel() > 0) {
            return true;
        }
        for (auto fragment = block.begin(); !fragment.atEnd(); ++fragment) {
            const QTextCharFormat format = fragment.fragment().charFormat();
            if (format.isImageFormat() ||
                (format.isAnchor() && format.anchorHref().contains(QStringLiteral("evil.example")) &&
                 !fragment.fragment().text().contains(QStringLiteral("evil.example")))) {
                return true;
            }
        }
    }
    return false;
}

class ScreenFaults {
public:
    // Checks every widget and action of the application, and the tooltip each shown widget gives where
    // the pointer rests on it: tooltips made only when asked (chips, rows, badges) are in no property.
    std::vector<std::string> sweep() {
        for (QWidget* widget : QApplication::allWidgets()) {
            checkWidget(*widget);
            for (QAction* action : widget->actions()) {
                checkAction(*action);
            }
            if (widget->isVisible() && !widget->size().isEmpty()) {
                checkHover(*widget);
            }
        }
        return faults_;
    }

private:
    void fault(const QObject& object, const QString& what) {
        faults_.push_back((describe(object) + QStringLiteral(": ") + what).toStdString());
    }

    void checkHover(QWidget& widget) {
        for (const QPoint& point : restingPoints(widget)) {
            QHelpEvent help(QEvent::ToolTip, point, widget.mapToGlobal(point));
            QApplication::sendEvent(&widget, &help);
            if (QToolTip::isVisible() && takenAsMarkup(QToolTip::text())) {
                fault(widget, QStringLiteral("tooltip on hover taken as markup"));
            }
            QToolTip::hideText();
        }
    }

    void checkAction(const QAction& action) {
        if (losesAmpersand(action.text())) {
            fault(action, QStringLiteral("menu item takes \"&\" for a mnemonic"));
        }
        // Qt shows an action's tooltip, which is its text unless set, in a tool bar or a menu that
        // shows tooltips, never in other menus.
        const QList<QObject*> places = action.associatedObjects();
        const bool tipShown = std::any_of(places.begin(), places.end(), [](const QObject* place) {
            const auto* menu = qobject_cast<const QMenu*>(place);
            return menu != nullptr ? menu->toolTipsVisible() : qobject_cast<const QWidget*>(place) != nullptr;
        });
        if (tipShown && takenAsMarkup(action.toolTip())) {
            fault(action, QStringLiteral("menu item's tooltip taken as markup"));
        }
    }

    void checkModel(const QAbstractItemView& view, const QAbstractItemModel& model,
                    const QModelIndex& parent) {
        for (int row = 0; row < model.rowCount(parent); ++row) {
            for (int column = 0; column < model.columnCount(parent); ++column) {
                const QModelIndex index = model.index(row, column, parent);
                if (model.data(index).toString().contains(QChar(0x200B))) {
                    fault(view, QStringLiteral("item text changed"));
                }
                if (takenAsMarkup(model.data(index, Qt::ToolTipRole).toString())) {
                    fault(view, QStringLiteral("item tooltip taken as markup"));
                }
                if (column == 0 && model.hasChildren(index)) {
                    checkModel(view, model, index);
                }
            }
        }
    }

    void checkWidget(QWidget& widget) {
        if (takenAsMarkup(widget.toolTip())) {
            fault(widget, QStringLiteral("tooltip taken as markup"));
        }
        if (widget.isWindow() && widget.windowHandle() != nullptr &&
            widget.windowTitle().contains(QStringLiteral("[*]")) &&
            !widget.windowHandle()->title().contains(QStringLiteral("[*]"))) {
            fault(widget, QStringLiteral("title lost its text"));
        }
        // A header shows its view's model, which the view itself is checked for.
        if (auto* view = qobject_cast<QAbstractItemView*>(&widget);
            view != nullptr && view->model() != nullptr && qobject_cast<QHeaderView*>(view) == nullptr) {
            checkModel(*view, *view->model(), view->rootIndex());
        }
        // Qt makes a lone "&" in a button's text its keyboard shortcut, whether or not the button draws it.
        if (auto* button = qobject_cast<QAbstractButton*>(&widget);
            button != nullptr && losesAmpersand(button->text()) && !button->shortcut().isEmpty()) {
            fault(widget, QStringLiteral("button takes \"&\" for a mnemonic"));
        }
        if (auto* group = qobject_cast<QGroupBox*>(&widget);
            group != nullptr && losesAmpersand(group->title())) {
            fault(widget, QStringLiteral("group box takes \"&\" for a mnemonic"));
        }
        if (auto* tabs = qobject_cast<QTabBar*>(&widget)) {
            for (int index = 0; index < tabs->count(); ++index) {
                if (losesAmpersand(tabs->tabText(index))) {
                    fault(widget, QStringLiteral("tab takes \"&\" for a mnemonic"));
                }
                if (takenAsMarkup(tabs->tabToolTip(index))) {
                    fault(widget, QStringLiteral("tab tooltip taken as markup"));
                }
            }
        }
        if (auto* label = qobject_cast<QLabel*>(&widget)) {
            checkLabel(*label);
        }
        if (auto* view = qobject_cast<QTextEdit*>(&widget);
            view != nullptr && documentTookMarkup(*view->document())) {
            fault(widget, QStringLiteral("text view took markup"));
        }
    }

    void checkLabel(QLabel& label) {
        const bool rich = label.textFormat() == Qt::RichText ||
                          (label.textFormat() != Qt::PlainText && Qt::mightBeRichText(label.text()));
        if (rich && holdsOutsideMarkup(label.text())) {
            fault(label, QStringLiteral("label taken as markup"));
        }
        if (label.openExternalLinks() && holdsOutsideMarkup(label.text())) {
            fault(label, QStringLiteral("label opens links"));
        }
        if (label.text().contains(QChar(0x200B))) {
            fault(label, QStringLiteral("label text changed"));
        }
        auto* wrapping = qobject_cast<WrappingLabel*>(&label);
        if (wrapping != nullptr && (label.textInteractionFlags() & Qt::TextSelectableByMouse) != 0 &&
            !label.text().isEmpty()) {
            QGuiApplication::clipboard()->clear();
            wrapping->selectAll();
            QTest::keyClick(wrapping, Qt::Key_C, Qt::ControlModifier);
            if (QGuiApplication::clipboard()->text() != label.text()) {
                fault(label, QStringLiteral("copy differs from the text"));
            }
        }
    }

    std::vector<std::string> faults_;
};

// Whether a shown window's title, label, group box or item shows the text, whole or its beginning: the
// sweeps check only what is on screen.
inline bool onScreen(const std::string& text) {
    const QString part = QString::fromStdString(text).left(24);
    for (QWidget* widget : QApplication::allWidgets()) {
        if (!widget->isVisible()) {
            continue;
        }
        if (widget->isWindow() && widget->windowTitle().contains(part)) {
            return true;
        }
        if (auto* label = qobject_cast<QLabel*>(widget); label != nullptr && label->text().contains(part)) {
            return true;
        }
        if (auto* group = qobject_cast<QGroupBox*>(widget);
            group != nullptr && group->title().contains(part)) {
            return true;
        }
        auto* view = qobject_cast<QAbstractItemView*>(widget);
        if (view != nullptr && view->model() != nullptr) {
            const QAbstractItemModel& model = *view->model();
            for (int row = 0; row < model.rowCount(); ++row) {
                for (int column = 0; column < model.columnCount(); ++column) {
                    if (model.data(model.index(row, column)).toString().contains(part)) {
                        return true;
                    }
                }
            }
        }
    }
    return false;
}

// What every open widget shows, checked the way Qt decides whether text is markup.
inline std::vector<std::string> faultsOnScreen() {
    return ScreenFaults().sweep();
}

} // namespace velmorin::testing
