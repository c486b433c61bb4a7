/*
 * Makes the labels, symbols and toolbar that the admin panes share. The string overload of `text`
 * builds the wrapping label; the overloads for OutsideWords and Sentence start from an empty one
 * and fill it anew, while `caption` and `failure` restyle what `text` returns. Colours travel as
 * an Ink, a function of the palette, which `makeColored` and `symbol` hand to PaletteRules in
 * place of a fixed colour. The labels come back without a parent, so the caller's layout has to
 * take them over.
 */
#include "app/admin/admin_look.hpp"

#include "app/appearance/theme.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/wrapping_item_delegate.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmorin::AdminLook {

QColor destructive(const QPalette& palette) {
    return Theme::destructive(palette);
}
QColor green(const QPalette& palette) {
    return Theme::green(palette);
}
QColor orange(const QPalette& palette) {
    return Theme::orange(palette);
}

void makeDestructive(QLabel& label) {
    makeColored(label, &destructive);
}

QLabel* text(const std::string& text) {
    // Long unbroken names wrap rather than widen the pane, and a text that names a 10,000-character
    // name or reason is cut to a paragraph's length; a copy still gives it whole.
    auto* label = new WrappingLabel;
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    PlainByDefault::setCutText(*label, qs(text), OutsideText::Shape::paragraph, OutsideText::paragraphBounds);
    return label;
}

QLabel* text(const OutsideWords& text) {
    // The parameter hides the function of the same name, so the call needs the namespace; the
    // std::string picks the overload that builds the label, not this one again.
    QLabel* label = AdminLook::text(std::string());
    PlainByDefault::setCutText(*label, text, OutsideText::Shape::paragraph, OutsideText::paragraphBounds);
    return label;
}

QLabel* text(const Sentence& sentence) {
    QLabel* label = text(std::string());
    PlainByDefault::setMixedText(*label, sentence);
    return label;
}

namespace {

QLabel* captioned(QLabel* label) {
    TextStyles::give(*label, TextRole::caption);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace

QLabel* caption(const std::string& words) {
    return captioned(text(words));
}

QLabel* caption(const Sentence& sentence) {
    return captioned(text(sentence));
}

QLabel* inRow(QLabel* label) {
    // A label of another class passes through unchanged, with no limit on its lines.
    if (auto* wrapping = qobject_cast<WrappingLabel*>(label)) {
        wrapping->setMostLines(WrappingItemDelegate::nameLines);
    }
    return label;
}

QString avatar(const std::string& sent) {
    // Cuts by grapheme and not by byte, so an emoji joined from several code points stays whole.
    return OutsideText::line(unicode::graphemePrefix(sent, 1));
}

void makeColored(QLabel& label, Ink ink) {
    // A status word is often a small badge: its colour reads on the window as drawn in the label's face.
    PaletteRules::role(label, QPalette::WindowText, [&label, ink = std::move(ink)](const QPalette& around) {
        // The ink and the window colour are read from the same palette, and the font when the rule
        // runs, so the contrast asked for fits the face the label has then.
        return ColorMath::readableOn(ink(around), around.color(QPalette::Window),
                                     Theme::drawnContrastFor(label.font()));
    });
    // A caption draws with PlaceholderText; without this line the colour kept for WindowText would
    // not show on it.
    label.setForegroundRole(QPalette::WindowText);
}

QLabel* symbol(std::string_view name, Ink ink, int size) {
    auto* label = new QLabel;
    label->setObjectName("statusSymbol");
    PaletteRules::symbol(*label, name, size, std::move(ink));
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    // Four more than the symbol, so the default size 12 takes a column of 16, and texts beside
    // symbols of one size line up.
    label->setFixedWidth(size + 4);
    return label;
}

namespace {

QWidget* toolbar(std::function<void()> refresh) {
    auto* bar = new QWidget;
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(8, 4, 8, 4);
    row->addStretch(1);
    auto* button = new QToolButton;
    button->setObjectName("refresh");
    button->setIcon(Symbols::icon("arrow.clockwise", QPalette::ButtonText));
    button->setToolTip(QStringLiteral("Refresh"));
    button->setAccessibleName(QStringLiteral("Refresh"));
    button->setAutoRaise(true);
    // The button's handler keeps its own copy of `refresh`, which must hold a function: calling an
    // empty std::function throws.
    QObject::connect(button, &QToolButton::clicked, bar, [refresh] { refresh(); });
    row->addWidget(button);
    return bar;
}

} // namespace

QVBoxLayout* paneColumn(QWidget& pane, std::function<void()> refresh) {
    // Constructing the layout on the pane installs it, so the pane must not have a layout yet.
    auto* outer = new QVBoxLayout(&pane);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    outer->addWidget(toolbar(std::move(refresh)));
    return outer;
}

QLabel* failure() {
    QLabel* label = text(std::string());
    label->setObjectName("failure");
    label->setAlignment(Qt::AlignCenter);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

} // namespace velmorin::AdminLook
