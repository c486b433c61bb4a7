/*
 * Keeps a button's enabled state, its reason line and its accessible description in step. The
 * forms of apply() that show a reason end in the one taking an optional Sentence, where having no
 * reason is what enables the button. Nothing is remembered between calls, so a caller applies
 * again whenever the rule's answer changes.
 */
#include "app/widgets/controls/grey_reason.hpp"

#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/wrapping_label.hpp"

#include <QAbstractButton>
#include <QPalette>

namespace velmorin::GreyReason {

QLabel* line(QWidget* parent) {
    auto* made = new WrappingLabel(QString(), parent);
    made->setObjectName(QStringLiteral("greyReason"));
    made->setTextFormat(Qt::PlainText);
    made->setWordWrap(true);
    TextStyles::give(*made, TextRole::caption);
    made->setForegroundRole(QPalette::PlaceholderText);
    // Hidden explicitly, so that showing the parent later doesn't show the line with it.
    made->hide();
    return made;
}

void show(QLabel& line, const std::optional<Sentence>& why) {
    PlainByDefault::setMixedText(line, why.value_or(Sentence()));
    line.setVisible(why.has_value());
}

void apply(QAbstractButton& button, QLabel& line, const std::optional<Sentence>& why) {
    button.setEnabled(!why);
    show(line, why);
    // Read back from the line, so show() must run first.
    button.setAccessibleDescription(why ? line.text() : QString());
}

void apply(QAbstractButton& button, QLabel& line, std::optional<std::string_view> why) {
    apply(button, line, why ? std::optional(Sentence::words(*why)) : std::nullopt);
}

void saidElsewhere(QAbstractButton& button, const Sentence& why) {
    // Set as a line shows them, so that the description is the same characters.
    QLabel words;
    PlainByDefault::setMixedText(words, why);
    button.setEnabled(false);
    button.setAccessibleDescription(words.text());
}

void apply(QAbstractButton& button, QLabel& line, const std::optional<Sentence>& why, const QString& prompt,
           bool fieldEmpty) {
    // A rule's reason outranks the prompt, even with an empty field. Only an empty field without a
    // reason goes on to the prompt below.
    if (why || !fieldEmpty) {
        apply(button, line, why);
        return;
    }
    show(line, std::nullopt);
    button.setEnabled(false);
    button.setAccessibleDescription(prompt);
}

} // namespace velmorin::GreyReason
