#pragma once
// Whether every grey button of a window says why beside it: a button a rule turned off goes through
// GreyReason, which gives it the reason as its accessible description and shows the same words in a
// line of its window (or, for a button grey while its field is empty, the field's prompt). A button
// turned off any other way has no description, and one whose line is hidden or says something else
// shows nothing the member can read.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStringList>
#include <QTabBar>
#include <QTextDocument>
#include <QWidget>

namespace velmorin::testing {

// The parts of Qt's own controls that are buttons inside them (a tab bar's arrows, a field's clear
// button, a calendar's month arrows): grey when there is nowhere further to go, which they show.
inline bool insideQtControl(const QAbstractButton& button) {
    for (QWidget* above = button.parentWidget(); above != nullptr; above = above->parentWidget()) {
        if (qobject_cast<QTabBar*>(above) != nullptr || qobject_cast<QLineEdit*>(above) != nullptr ||
            qobject_cast<QAbstractSpinBox*>(above) != nullptr ||
            qobject_cast<QScrollBar*>(above) != nullptr || qobject_cast<QCalendarWidget*>(above) != nullptr) {
            return true;
        }
        if (above->isWindow()) {
            break;
        }
    }
    return button.objectName().startsWith(QStringLiteral("qt_"));
}

// Each button of the window a member can see that is itself turned off (not merely inside a part that
// is) and has no shown line saying why.
inline QStringList greyWithoutReason(const QString& what, QWidget& window) {
    QStringList problems;
    for (QAbstractButton* button : window.findChildren<QAbstractButton*>()) {
        if (button->window() != &window || !button->isVisibleTo(&window) || insideQtControl(*button) ||
            button->isEnabledTo(button->parentWidget())) {
            continue;
        }
        const QString why = button->accessibleDescription();
        bool shown = false;
        if (!why.isEmpty()) {
            for (const QLabel* label : window.findChildren<QLabel*>()) {
                if (label->window() == &window && label->isVisibleTo(&window) && label->text() == why) {
                    shown = true;
                    break;
                }
            }
            // An empty field's prompt, as a compose row's Send has it.
            const auto prompts = [&](const QWidget& field, bool empty, const QString& prompt) {
                return field.window() == &window && field.isVisibleTo(&window) && empty && prompt == why;
            };
            for (const QLineEdit* field : window.findChildren<QLineEdit*>()) {
                shown = shown || prompts(*field, field->text().isEmpty(), field->placeholderText());
            }
            for (const QPlainTextEdit* field : window.findChildren<QPlainTextEdit*>()) {
                shown = shown || prompts(*field, field->document()->isEmpty(), field->placeholderText());
            }
        }
        if (!shown) {
            const QString name = button->text().isEmpty() ? button->accessibleName() : button->text();
            problems << QStringLiteral("%1: \u201C%2\u201D (%3) is grey and says nothing of why")
                            .arg(what, name, button->objectName());
        }
    }
    return problems;
}

} // namespace velmorin::testing
