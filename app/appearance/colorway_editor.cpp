/*
 * Edits the member's own colorway: pure functions turn a typed name or a picked colour into a
 * complete edited colorway, and the form sends each one to the appearance store as soon as it is
 * made. A picked colour goes from the dialog through its well to a hex string, then to an edit
 * function applied to the editor's current base, then to the store. Applying an edit leaves that
 * base as it was; it changes only through setBase, so one edit builds on another only once the
 * kept colorway has been handed back.
 */
#include "app/appearance/colorway_editor.hpp"

#include "app/appearance/colorway_swatch.hpp"
#include "app/frame/settings_form.hpp"
#include "app/widgets/controls/prefilled_field.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/appearance/appearance_store.hpp"
#include "protocol/records/text/readable_color.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QColorDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QStyleOptionButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

constexpr std::string_view startingName = "My Colors";
constexpr std::string_view startingAccent = "#0a7d6e";
constexpr std::string_view startingHighlight = "#f0a020";

} // namespace

Colorway ColorwayEditing::starting() {
    return Colorway::derived(std::string(startingName), startingAccent, startingHighlight);
}

// The conversion comes first because a colour may be held in another form, such as HSV; an invalid
// colour yields nothing rather than a made-up hex string.
std::optional<std::string> ColorwayEditing::hexString(const QColor& color) {
    const QColor rgb = color.toRgb();
    if (!rgb.isValid()) {
        return std::nullopt;
    }
    return ReadableColor::hex({.r = rgb.redF(), .g = rgb.greenF(), .b = rgb.blueF()});
}

// The cut counts graphemes, so an emoji made of several code points is kept or dropped whole.
// Trimming serves the blank test only: " Sea " keeps its spaces, while three spaces give nothing.
// The test looks at the cut text, so words that start beyond the limit don't save a name that is
// blank up to there.
std::optional<Colorway> ColorwayEditing::renamed(const Colorway& base, const QString& typed) {
    const std::string cut =
        unicode::graphemePrefix(typed.toStdString(), static_cast<std::size_t>(Colorway::nameLimit));
    if (qs(cut).trimmed().isEmpty()) {
        return std::nullopt;
    }
    Colorway edited = base;
    edited.name = cut;
    return edited;
}

// Only the name, the new accent and the light highlight go into the derivation, so colours set one
// by one with withColor, in either palette, are not carried over.
Colorway ColorwayEditing::withMainColor(const Colorway& base, const std::string& accent) {
    return Colorway::derived(OutsideText::bytes(base.name), accent, base.light.highlight);
}

// The accent is read from the light palette, even where the dark one has been given a different
// accent.
Colorway ColorwayEditing::withHighlight(const Colorway& base, const std::string& highlight) {
    return Colorway::derived(OutsideText::bytes(base.name), base.light.accent, highlight);
}

// Changes one field of one palette and derives nothing: a new light accent leaves the dark accent
// and the other light colours as they are.
Colorway ColorwayEditing::withColor(const Colorway& base, std::string Palette::*field, bool dark,
                                    const std::string& color) {
    Colorway edited = base;
    (dark ? edited.dark : edited.light).*field = color;
    return edited;
}

ColorWell::ColorWell(const QString& title, QWidget* parent) : QPushButton(parent), title_(title) {
    setAccessibleName(title);
    setToolTip(title);
    LeastSize::picture(*this, {44, 22});
    connect(this, &QPushButton::clicked, this, &ColorWell::choose);
}

// Emits nothing, so showBase can fill the wells without writing to the store.
void ColorWell::setColor(const QColor& color) {
    if (color != color_) {
        color_ = color;
        update();
    }
}

void ColorWell::paintEvent(QPaintEvent* event) {
    QPushButton::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The inset leaves the button's own face and edge visible around the colour: a button of 44 by
    // 22 shows a well of 32 by 12.
    const QRectF well = QRectF(rect()).adjusted(6, 5, -6, -5);
    painter.setPen(QPen(palette().color(QPalette::Mid), 1));
    painter.setBrush(color_);
    painter.drawRoundedRect(well, 2, 2);
}

// open() returns at once, so the dialog lives on the heap and deletes itself when closed.
// colorSelected comes only when the member accepts; cancelling changes nothing. The well doesn't
// recolour itself here but waits for setColor.
void ColorWell::choose() {
    auto* dialog = new QColorDialog(color_, window());
    dialog->setObjectName("colorDialog");
    dialog->setWindowTitle(PlainText::title(title_));
    // The desktop's own dialog may offer opacity; a palette colour is always opaque.
    dialog->setOption(QColorDialog::DontUseNativeDialog);
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QColorDialog::colorSelected, this, &ColorWell::picked);
    dialog->open();
}

CustomColorwayEditor::CustomColorwayEditor(AppearanceStore& store, const Colorway& base, Outcome problem,
                                           QWidget* parent)
    : QWidget(parent), store_(store), base_(base), problem_(std::move(problem)) {
    setObjectName("colorwayEditor");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    auto* rows = new QFormLayout;
    rows->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    column->addLayout(rows);

    name_ = new QLineEdit;
    name_->setObjectName("colorwayName");
    rows->addRow(QStringLiteral("Name"), name_);
    // textEdited fires for the member's typing, not for text set by code, so each keystroke is
    // applied while a refill isn't. A blank name applies nothing and leaves the field alone, so it
    // can be cleared and retyped.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString&) {
        const QString typed = PrefilledField::text(*name_);
        if (auto edited = ColorwayEditing::renamed(base_, typed)) {
            // A name cut to its limit shows as kept, also when the kept one was that already.
            if (apply(*edited) && edited->name != typed.toStdString()) {
                showBase();
            }
        }
    });
    // A refused or blank name shows the kept one again once the member leaves the field.
    connect(name_, &QLineEdit::editingFinished, this, [this] { showBase(); });

    // The edit reads base_ when a colour is picked, not when the well is made, so it works on the
    // latest base.
    mainColor_ = well(QStringLiteral("Main color"), "mainColor",
                      [this](const std::string& hex) { return ColorwayEditing::withMainColor(base_, hex); });
    rows->addRow(QStringLiteral("Main color"), mainColor_);
    highlight_ = well(QStringLiteral("Highlight"), "highlightColor",
                      [this](const std::string& hex) { return ColorwayEditing::withHighlight(base_, hex); });
    rows->addRow(QStringLiteral("Highlight"), highlight_);

    auto* disclosure = new QToolButton;
    disclosure->setObjectName("everyColor");
    disclosure->setText(QStringLiteral("Every color"));
    disclosure->setCheckable(true);
    disclosure->setAutoRaise(true);
    disclosure->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure->setArrowType(Qt::RightArrow);
    column->addWidget(disclosure);
    auto* every = new QWidget;
    every->setObjectName("everyColorColumns");
    // Hidden explicitly, so it stays closed when the editor itself is shown; its wells exist from
    // the start and are kept up to date while closed.
    every->hide();
    auto* columns = new QHBoxLayout(every);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(24);
    // Paired by index with ColorwayEditing::labels, so both must list the fields in the same
    // order. These names only form object names; the edit itself goes through the label's member
    // pointer.
    const auto fieldNames = Palette{}.all();
    for (const bool dark : {false, true}) {
        auto* grid = new QGridLayout;
        grid->setVerticalSpacing(4);
        grid->setHorizontalSpacing(8);
        auto* heading = new QLabel(dark ? QStringLiteral("Dark mode") : QStringLiteral("Light mode"));
        QFont bold = TextStyles::font(TextRole::caption);
        bold.setBold(true);
        heading->setFont(bold);
        grid->addWidget(heading, 0, 0, 1, 2);
        for (std::size_t i = 0; i < ColorwayEditing::labels.size(); ++i) {
            const auto& field = ColorwayEditing::labels[i];
            auto* label = new QLabel(qs(field.label));
            TextStyles::give(*label, TextRole::caption);
            auto* one = well(
                qs(field.label) + (dark ? QStringLiteral(", dark mode") : QStringLiteral(", light mode")),
                (dark ? QStringLiteral("dark.") : QStringLiteral("light.")) + qs(fieldNames[i].first),
                [this, member = field.member, dark](const std::string& hex) {
                    return ColorwayEditing::withColor(base_, member, dark, hex);
                });
            // Row 0 holds the heading, so the field at index 2 sits in row 3.
            grid->addWidget(label, static_cast<int>(i) + 1, 0);
            grid->addWidget(one, static_cast<int>(i) + 1, 1);
            (dark ? dark_ : light_)[i] = one;
        }
        grid->setColumnStretch(0, 1);
        columns->addLayout(grid, 1);
    }
    column->addWidget(every);
    connect(disclosure, &QToolButton::toggled, this, [disclosure, every](bool open) {
        disclosure->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
        every->setVisible(open);
    });

    column->addWidget(new SettingsFooter(qs(ColorwayEditing::note)));
    // Must come after every well and the name field are made, since it uses them all.
    showBase();
}

void CustomColorwayEditor::setBase(const Colorway& base) {
    base_ = base;
    showBase();
}

// The name is rewritten only when it differs from the kept one, so a refresh during typing leaves
// matching text untouched.
void CustomColorwayEditor::showBase() {
    if (OutsideWords(PrefilledField::text(*name_).toStdString()) != base_.name) {
        PrefilledField::prefill(*name_, base_.name);
    }
    mainColor_->setColor(ColorwaySwatch::color(base_.light.accent));
    highlight_->setColor(ColorwaySwatch::color(base_.light.highlight));
    for (std::size_t i = 0; i < ColorwayEditing::labels.size(); ++i) {
        const auto member = ColorwayEditing::labels[i].member;
        light_[i]->setColor(ColorwaySwatch::color(base_.light.*member));
        dark_[i]->setColor(ColorwaySwatch::color(base_.dark.*member));
    }
}

ColorWell* CustomColorwayEditor::well(const QString& title, const QString& name,
                                      std::function<Colorway(const std::string& hex)> edit) {
    auto* made = new ColorWell(title);
    made->setObjectName(name);
    connect(made, &ColorWell::picked, this, [this, edit = std::move(edit)](const QColor& color) {
        // A colour without an RGB form is ignored.
        if (const auto hex = ColorwayEditing::hexString(color)) {
            apply(edit(*hex));
        }
    });
    return made;
}

// The callback runs on success too, with an empty problem, so an earlier message can be cleared.
bool CustomColorwayEditor::apply(const Colorway& edited) {
    const auto problem = store_.useCustom(edited);
    problem_(problem);
    return !problem;
}

} // namespace velmorin
