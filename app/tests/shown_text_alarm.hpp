#pragma once
// Fails the running test when a widget is painted with text that isn't in its shown form: an unmarked
// control, an unpaired override, a right-to-left name not isolated, a paragraph Qt would turn. It watches
// every kind of text a window shows: a plain label (an alert's among them), a button, a text field's
// placeholder, a group box's title, a tab's, a menu's items, a list's or a tree's items and the window's
// own title. Nothing in the program fixes such a text as it is drawn, so a window that puts outside text
// in a widget past the text calls (app/widgets/text/text.hpp) is found by its tests, not shown raw to a
// member.
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/outside_text_items.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/text_direction.hpp"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QStringList>
#include <QTabBar>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace velmorin::testing {

// What a plain label shows for its text: its paragraphs in the direction of whose words they are.
inline QString labelShown(const QLabel& label) {
    const TextDirection::Words words = PlainByDefault::wordsOf(label);
    const auto isolation = words == TextDirection::Words::written ? OutsideText::Isolation::none
                                                                  : OutsideText::Isolation::isolated;
    return OutsideText::joinedShown(TextDirection::marked(
        OutsideText::parts(label.text(), OutsideText::Shape::paragraph, isolation), words));
}

// What a button shows: each of its lines as a line (a window may break its own words onto two).
inline QString buttonShown(const QString& text) {
    QStringList lines = text.split(u'\n');
    for (QString& line : lines) {
        line = OutsideText::line(line);
    }
    return lines.join(u'\n');
}

class ShownTextAlarm : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            // A tooltip's label holds what PlainByDefault::showTip made of its text, broken into lines
            // (raw_tooltips.cmake keeps every tooltip to it).
            if (auto* label = qobject_cast<QLabel*>(watched)) {
                if (!PlainByDefault::drawsMarkup(*label) && !label->inherits("QTipLabel")) {
                    check(*label, label->text(), labelShown(*label));
                }
            } else if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
                check(*button, button->text(), buttonShown(button->text()));
            } else if (auto* field = qobject_cast<QLineEdit*>(watched)) {
                check(*field, field->placeholderText(), OutsideText::line(field->placeholderText()));
            } else if (auto* group = qobject_cast<QGroupBox*>(watched)) {
                checkLine(*group, group->title());
            } else if (auto* tabs = qobject_cast<QTabBar*>(watched)) {
                for (int tab = 0; tab < tabs->count(); ++tab) {
                    checkLine(*tabs, tabs->tabText(tab));
                }
            } else if (auto* menu = qobject_cast<QMenu*>(watched)) {
                for (const QAction* action : menu->actions()) {
                    // What follows a tab is the item's shortcut, laid out apart.
                    checkLine(*menu, action->text().section(u'\t', 0, 0));
                }
            } else if (auto* view = qobject_cast<QAbstractItemView*>(watched->parent())) {
                checkItems(*view);
            }
            if (auto* widget = qobject_cast<QWidget*>(watched); widget != nullptr && widget->isWindow()) {
                checkLine(*widget, widget->windowTitle());
            }
        }
        return false;
    }

private:
    // A title, a command or an item: one line, as PlainText::title, PlainText::command and the items'
    // delegate give it (its own line breaks, where a window breaks its words, each a line).
    static void checkLine(QWidget& widget, const QString& text) { check(widget, text, buttonShown(text)); }
    // A view's items keep what was sent, for sorting and copies, and are shown through the one delegate
    // base that draws an item's text in its shape (OutsideTextItems); one drawn past it is drawn raw. A
    // view whose items hold no text (icons only) draws no words.
    static void checkItems(QAbstractItemView& view) {
        if (view.model() == nullptr || qobject_cast<QHeaderView*>(&view) != nullptr ||
            !holdsText(*view.model())) {
            return;
        }
        std::vector<const QAbstractItemDelegate*> delegates{view.itemDelegate()};
        for (int column = 0; column < view.model()->columnCount(); ++column) {
            delegates.push_back(view.itemDelegateForColumn(column));
        }
        for (const QAbstractItemDelegate* delegate : delegates) {
            if (delegate != nullptr && qobject_cast<const OutsideTextItems*>(delegate) == nullptr) {
                check(view, QString::fromLatin1(delegate->metaObject()->className()),
                      QStringLiteral("OutsideTextItems"));
            }
        }
    }

    // Whether the first rows hold any text to show: a few are enough to tell a list of words from one of
    // pictures, at a bounded cost however long the list.
    static bool holdsText(const QAbstractItemModel& model) {
        constexpr int rowsLooked = 8;
        for (int row = 0; row < std::min(model.rowCount(), rowsLooked); ++row) {
            for (int column = 0; column < model.columnCount(); ++column) {
                if (!model.index(row, column).data(Qt::DisplayRole).toString().isEmpty()) {
                    return true;
                }
            }
        }
        return false;
    }

    // Once for each widget and text: a window painted again with it is the same fault.
    static void check(QWidget& widget, const QString& text, const QString& shown) {
        constexpr const char* reported = "velmorinShownTextAlarm";
        if (text == shown || widget.property(reported).toString() == text) {
            return;
        }
        widget.setProperty(reported, text);
        std::string within;
        for (const QWidget* parent = widget.parentWidget(); parent != nullptr && !parent->isWindow();
             parent = parent->parentWidget()) {
            within += std::string(" in ") + parent->metaObject()->className() + " \"" +
                      parent->objectName().toStdString() + "\"";
        }
        const QWidget* window = widget.window();
        ADD_FAILURE() << widget.metaObject()->className() << " \"" << widget.objectName().toStdString()
                      << "\"" << within << " in " << window->metaObject()->className() << " \""
                      << escaped(window->windowTitle())
                      << "\" is painted with text not in its shown form:\n  set   " << escaped(text)
                      << "\n  shown " << escaped(shown);
    }

    static std::string escaped(const QString& text) {
        std::string out;
        for (const QChar c : text) {
            if (!c.isPrint() || c.category() == QChar::Other_Format) {
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar(u'0')).toStdString();
            } else {
                out += QString(c).toStdString();
            }
        }
        return out;
    }
};

inline void installShownTextAlarm(QApplication& application) {
    application.installEventFilter(new ShownTextAlarm(&application));
}

} // namespace velmorin::testing
