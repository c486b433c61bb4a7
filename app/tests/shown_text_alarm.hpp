#pragma once
// Fails the running test when a plain label, a button or a text field's placeholder is painted with text
// that isn't in its shown form: an unmarked control, an unpaired override, a right-to-left name not
// isolated, a paragraph Qt would turn. Nothing in the program fixes such a text as it is drawn, so a
// window that puts outside text in a widget past the text calls (app/widgets/text/text.hpp) is found by
// its tests, not shown raw to a member.
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/text_direction.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>

#include <gtest/gtest.h>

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
            }
        }
        return false;
    }

private:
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
