/*
 * Turns text into forms that Qt's widgets draw character for character. The string functions
 * escape what a tooltip, a title or a button caption would interpret; the setters put text into a
 * live widget and switch its label to plain format through makePlain. Each std::string overload
 * converts from UTF-8 and hands on to its QString twin.
 */
#include "app/widgets/plain_text.hpp"

#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QTextDocument>

namespace velmorin::PlainText {

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

void makePlain(QLabel& label) {
    label.setTextFormat(Qt::PlainText);
    label.setOpenExternalLinks(false);
    // Only the two link flags go, so a label whose text could be selected still allows it.
    label.setTextInteractionFlags(label.textInteractionFlags() & ~(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard));
}

} // namespace

QString tip(const QString& text) {
    // Qt decides a tooltip's format by looking at it; rich text escaped by Qt's own converter shows
    // every character, line breaks included.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

QString tip(const std::string& text) { return tip(qs(text)); }

QString title(const QString& text) {
    QString shown = text;
    // Qt draws a doubled marker as one literal: "a[*]" becomes "a[*][*]" and shows as "a[*]".
    shown.replace(QStringLiteral("[*]"), QStringLiteral("[*][*]"));
    return shown;
}

QString title(const std::string& text) { return title(qs(text)); }

QString command(const QString& text) {
    QString shown = text;
    // "Q&A" becomes "Q&&A", which Qt draws as "Q&A" with no mnemonic.
    shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
    return shown;
}

QString command(const std::string& text) { return command(qs(text)); }

void setText(QLabel& label, const QString& text) {
    makePlain(label);
    label.setText(text);
}

void setText(QLabel& label, const std::string& text) { setText(label, qs(text)); }

void setText(QMessageBox& box, const QString& text) {
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        makePlain(*label);
    }
}

void setInformativeText(QMessageBox& box, const QString& text) {
    box.setInformativeText(text);
    // The alert makes its informative label on first use, in automatic format and with links open.
    if (auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        makePlain(*label);
        label->setText(text);
    } else if (!text.isEmpty()) {
        // Without a label to make plain, the text goes in again escaped.
        box.setInformativeText(tip(text));
    }
}

void setLabelText(QInputDialog& dialog, const QString& text) {
    dialog.setLabelText(text);
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        // The prompt is recognised by its text, so the dialog must take the text first.
        if (label->text() == text) {
            makePlain(*label);
        }
    }
}

} // namespace velmorin::PlainText
