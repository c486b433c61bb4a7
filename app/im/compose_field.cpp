#include "app/im/compose_field.hpp"

#include "app/appearance/look.hpp"
#include "app/appearance/skin_dressing.hpp"
#include "app/appearance/theme.hpp"
#include "app/im/base_font.hpp"
#include "app/im/message_text_view.hpp"
#include "app/im/rich_field.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/layout/flow_layout.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/wrapping_label.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/text/formatting_settings.hpp"
#include "protocol/records/text/readable_color.hpp"

#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>
namespace velmorin {
namespace {

namespace Keys = FormattingSettings::Keys;

// Between the format bar's controls.
constexpr int barSpacing = 4;

QToolButton* borderless(const QString& name, QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::TabFocus);
    // No face of its own: its letter lies on the window's surface, a skin's paper in a dark look too.
    SkinDressing::flatInk(*button, SkinSurfaceKind::window);
    return button;
}

// A small square of the colour, for the pickers.
QIcon swatch(const QColor& color) {
    QPixmap pixmap(14, 14);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// The emoji drawn at an opacity, as the button's picture.
QIcon fadedIcon(const QString& emoji, double opacity) {
    QIcon icon;
    for (const double ratio : {1.0, 2.0}) {
        QPixmap pixmap(QSize(18, 18) * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setOpacity(opacity);
        QFont font = painter.font();
        font.setPixelSize(14);
        painter.setFont(font);
        painter.drawText(QRectF(0, 0, 18, 18), Qt::AlignCenter, emoji);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

QColor shownColor(const std::optional<std::string>& text, const QColor& otherwise) {
    return text && ReadableColor::components(*text) ? QColor(qs(*text)) : otherwise;
}

} // namespace

ComposeField::ComposeField(UserDefaults& defaults, const QString& prompt, QWidget* parent)
    : QWidget(parent), defaults_(defaults) {
    setObjectName(QStringLiteral("composeField"));
    // The format bar's controls take the window surface's ink, wherever the field is placed.
    SkinDressing::controlInk(*this, SkinSurfaceKind::window);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    // A narrow window or a large skin font wraps the bar rather than cutting its controls.
    auto* bar = new FlowLayout(barSpacing);
    layout->addLayout(bar);
    row_ = new QHBoxLayout;
    layout->addLayout(row_);

    field_ = new RichField(box_, this);
    row_->addWidget(field_, 1, Qt::AlignVCenter);
    placeholder_ = new QLabel(prompt, field_->view()->viewport());
    placeholder_->setObjectName(QStringLiteral("composePrompt"));
    placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
    // A field's placeholder, in the field's placeholder ink on its ground, whatever surface is around it.
    placeholder_->setForegroundRole(QPalette::PlaceholderText);
    QFont promptFont = StyledText::nsFont(std::nullopt, 13);
    placeholder_->setFont(promptFont);
    placeholder_->move(0, 0);
    // A scroll of the view moves what stands on its viewport: the prompt stays at the field's start.
    connect(field_->view()->verticalScrollBar(), &QScrollBar::valueChanged, placeholder_,
            [this] { placeholder_->move(0, 0); });
    holdPromptRoom();

    refusalLine_ = GreyReason::line(this);
    refusalLine_->setObjectName(QStringLiteral("composeRefusal"));
    layout->addWidget(refusalLine_);

    buildFormatBar(bar);

    connect(field_, &RichField::draftChanged, this, [this] {
        updatePlaceholder();
        refreshSending();
        emit draftChanged();
    });
    connect(&box_, &MessageBox::selectionChanged, this, &ComposeField::refresh);
    // The field's paper and the swatches are the look's: a new look draws them again.
    connect(&LookSource::shared(), &LookSource::changed, this, [this] {
        // After the letters have taken the look's font; the window's font comes as a font change.
        fitFormatBar();
        refresh();
    });
    connect(&box_, &MessageBox::heightChanged, this, [this] {
        field_->setFixedHeight(qRound(box_.height()) + 2 * RichField::inset);
        LeastSize::grown(*field_);
    });
    connect(&defaults_, &UserDefaults::changed, this, [this](const QString& key) {
        const std::string changed = key.toStdString();
        if (changed == Keys::font || changed == Keys::size || changed == Keys::color ||
            changed == Keys::highlight) {
            refresh();
        }
    });
    field_->setFixedHeight(qRound(box_.height()) + 2 * RichField::inset);
    refresh();
    updatePlaceholder();
}

ComposeField::~ComposeField() = default;

void ComposeField::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    QWidget* host = window();
    if (host == host_) {
        return;
    }
    if (host_) {
        host_->removeEventFilter(this);
    }
    host_ = host;
    host->installEventFilter(this);
    // Before the window is active this makes the field the one its activation gives the keys to.
    box_.focus();
}

bool ComposeField::eventFilter(QObject* watched, QEvent* event) {
    if (watched == host_ && event->type() == QEvent::WindowActivate) {
        box_.focus();
    } else if (watched == font_ && event->type() == QEvent::FontChange) {
        // Once the picker has measured itself in the new font.
        QMetaObject::invokeMethod(this, &ComposeField::fitFormatBar, Qt::QueuedConnection);
    }
    return QWidget::eventFilter(watched, event);
}

void ComposeField::addTrailing(QWidget* widget) {
    // Reached by Tab, but a click leaves the keys in the text, where the member goes on writing: Send
    // taking them would hand them on to whatever follows it once the empty draft disables it.
    widget->setFocusPolicy(Qt::TabFocus);
    row_->addWidget(widget, 0, Qt::AlignVCenter);
}

void ComposeField::addSend(QPushButton* send) {
    send_ = send;
    addTrailing(send);
    refreshSending();
}

void ComposeField::setOnSubmit(std::function<void()> submit) {
    // Return while sending is closed keeps the draft: the line under the field says why.
    field_->setOnSubmit([this, submit = std::move(submit)] {
        if (canSend() && submit) {
            submit();
        }
    });
}

void ComposeField::followConnection(const ConnectionStatus& connection, WhileReconnecting reconnecting) {
    connection_ = &connection;
    reconnecting_ = reconnecting;
    connect(&connection, &ConnectionStatus::stateChanged, this, &ComposeField::refreshSending);
    refreshSending();
}

void ComposeField::setOwnRefusal(std::optional<Sentence> refusal) {
    ownRefusal_ = std::move(refusal);
    refreshSending();
}

std::optional<Sentence> ComposeField::refusal() const {
    // The connection first: signing on again is the member's first step.
    if (connection_ != nullptr) {
        const ConnectionStatus::State state = connection_->state();
        // While reconnecting the session itself answers a send in these windows, with a line that says so.
        const bool answered = state == ConnectionStatus::State::reconnecting &&
                              reconnecting_ == WhileReconnecting::sessionAnswers;
        if (const std::optional<std::string_view> why = ConnectionStatus::sendRefusal(state);
            why && !answered) {
            return Sentence::words(*why);
        }
    }
    return ownRefusal_;
}

void ComposeField::refreshSending() {
    const std::optional<Sentence> why = refusal();
    if (send_ == nullptr) {
        GreyReason::show(*refusalLine_, why);
        return;
    }
    // An empty draft greys Send too, with no line of its own: the field's prompt says what to do.
    GreyReason::apply(*send_, *refusalLine_, why, placeholder_->text(), draft().empty());
}

const std::string& ComposeField::draft() const {
    return field_->text();
}

const std::vector<TextStyle::Span>& ComposeField::spans() const {
    return field_->spans();
}

void ComposeField::setDraft(const std::string& text, const std::vector<TextStyle::Span>& spans) {
    field_->setDraft(text, spans);
    updatePlaceholder();
    refreshSending();
}

std::string ComposeField::setting(std::string_view key, std::string_view fallback) const {
    return defaults_.string(key).value_or(std::string(fallback));
}

std::optional<TextStyle> ComposeField::style() const {
    const std::string color = setting(Keys::color, "");
    return TextStyle{.font = setting(Keys::font, "sans"),
                     .size = setting(Keys::size, "normal"),
                     .color = color.empty() ? std::nullopt : std::optional<std::string>(color)}
        .cleaned();
}

void ComposeField::buildFormatBar(FlowLayout* bar) {
    font_ = new QComboBox(this);
    font_->setObjectName(QStringLiteral("fontPicker"));
    font_->setAccessibleName(QStringLiteral("Font"));
    font_->setToolTip(QStringLiteral("Your font, for everything you send"));
    for (const FormattingSettings::Choice& choice : FormattingSettings::fontNames) {
        font_->addItem(qs(choice.label), qs(choice.id));
        font_->setItemData(font_->count() - 1,
                           StyledText::baseFont(std::string(choice.id), 12, StyledText::LogScale::ignored),
                           Qt::FontRole);
    }
    connect(font_, &QComboBox::activated, this, [this](int index) {
        defaults_.set(Keys::font, font_->itemData(index).toString().toStdString());
    });
    bar->addWidget(font_);

    size_ = new QComboBox(this);
    size_->setObjectName(QStringLiteral("sizePicker"));
    size_->setAccessibleName(QStringLiteral("Size"));
    for (const FormattingSettings::Choice& choice : FormattingSettings::sizeNames) {
        size_->addItem(qs(choice.label), qs(choice.id));
    }
    connect(size_, &QComboBox::activated, this, &ComposeField::chooseSize);
    bar->addWidget(size_);

    color_ = borderless(QStringLiteral("colorPicker"), this);
    color_->setAccessibleName(QStringLiteral("Color"));
    connect(color_, &QToolButton::clicked, this, &ComposeField::pickColor);
    bar->addWidget(color_);

    rainbow_ = borderless(QStringLiteral("rainbowButton"), this);
    rainbow_->setAccessibleName(QStringLiteral("Rainbow"));
    connect(rainbow_, &QToolButton::clicked, this, &ComposeField::toggleRainbow);
    bar->addWidget(rainbow_);

    highlightGroup_ = new QWidget(this);
    highlightGroup_->setObjectName(QStringLiteral("highlightGroup"));
    auto* group = new QHBoxLayout(highlightGroup_);
    group->setContentsMargins(0, 0, 0, 0);
    group->setSpacing(2);
    highlight_ = borderless(QStringLiteral("highlightButton"), highlightGroup_);
    highlight_->setText(QStringLiteral("\U0001F58D"));
    highlight_->setAccessibleName(QStringLiteral("Highlight selected words"));
    connect(highlight_, &QToolButton::clicked, this, &ComposeField::toggleHighlight);
    highlightPicker_ = borderless(QStringLiteral("highlightPicker"), highlightGroup_);
    highlightPicker_->setAccessibleName(QStringLiteral("Highlight"));
    connect(highlightPicker_, &QToolButton::clicked, this, &ComposeField::pickHighlight);
    group->addWidget(highlight_);
    group->addWidget(highlightPicker_);
    bar->addWidget(highlightGroup_);

    clear_ = borderless(QStringLiteral("clearButton"), this);
    clear_->setIcon(Symbols::icon("xmark", QPalette::PlaceholderText));
    clear_->setAccessibleName(QStringLiteral("Clear style"));
    connect(clear_, &QToolButton::clicked, this, &ComposeField::clearStyle);
    bar->addWidget(clear_);

    // The letters wrap together: a large font moves them to a row of their own as one, never a lone
    // letter. The divider before them is the bar's own, which leaves it out at a row's edge.
    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    FaceSizes::hold(*divider, {.minimumHeight = 14, .maximumHeight = 14});
    bar->addWidget(divider);
    auto* emphasisGroup = new QWidget(this);
    emphasisGroup->setObjectName(QStringLiteral("emphasisGroup"));
    auto* letters = new QHBoxLayout(emphasisGroup);
    letters->setContentsMargins(0, 0, 0, 0);
    letters->setSpacing(barSpacing);

    const std::array<const char*, 4> names{"boldButton", "italicButton", "underlineButton", "strikeButton"};
    const std::array<QKeySequence, 4> keys{
        QKeySequence(Qt::CTRL | Qt::Key_B), QKeySequence(Qt::CTRL | Qt::Key_I),
        QKeySequence(Qt::CTRL | Qt::Key_U), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X)};
    for (std::size_t i = 0; i < emphasisMarkers.size(); ++i) {
        const EmphasisMarker& emphasis = emphasisMarkers[i];
        QToolButton* button = borderless(QString::fromLatin1(names[i]), emphasisGroup);
        button->setText(emphasis.label);
        // The letter in its emphasis, in the look's font: a font taken now would keep this look's skin.
        TextStyles::give(*button, TextRole::body, [i](QFont& font) {
            font.setBold(i == 0);
            font.setItalic(i == 1);
            font.setUnderline(i == 2);
            font.setStrikeOut(i == 3);
        });
        emphasis_.push_back(button);
        button->setToolTip(qs(emphasis.help));
        button->setAccessibleName(qs(emphasis.help));
        const QString marker = qs(emphasis.marker);
        connect(button, &QToolButton::clicked, this, [this, marker] { box_.wrap(marker); });
        // Only while the focus is inside this compose field.
        auto* shortcut = new QShortcut(keys[i], this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, marker] { box_.wrap(marker); });
        letters->addWidget(button);
    }
    bar->addWidget(emphasisGroup);
    bar_ = bar;
    fitFormatBar();
    // The picker's height comes from the window's font, given after the bar is made and again with
    // each look: the buttons follow it whenever it changes.
    font_->installEventFilter(this);
}

// Measured again whenever the font changes (a skin's larger face): a bar measured once keeps the
// widths and heights of the font it was built in, and wraps or cuts its letters in another.
void ComposeField::fitFormatBar() {
    // A narrow frame around each letter, so that the bar holds one row in an IM window.
    // The bar's rows are placed from their tops: every control as tall as the pickers, so that all
    // share one middle line.
    const int height = font_->sizeHint().height();
    for (QToolButton* button : emphasis_) {
        button->setFixedSize(qMax(14, button->fontMetrics().horizontalAdvance(button->text()) + 8), height);
    }
    for (int i = 0; i < bar_->count(); ++i) {
        if (QWidget* control = bar_->itemAt(i)->widget(); control != font_ && control != size_) {
            control->setFixedHeight(height);
        }
    }
}

void ComposeField::refresh() {
    refreshing_ = true;
    const bool words = selected();
    const std::string color = setting(Keys::color, "");
    const std::string size = setting(Keys::size, "normal");
    const std::string lastHighlight = setting(Keys::highlight, "#ffff00");
    const auto look = [this](StyleAttribute key) -> std::optional<std::string> {
        const std::optional<QString> value = box_.look(key);
        return value ? std::optional<std::string>(value->toStdString()) : std::nullopt;
    };

    font_->setCurrentIndex(std::max(0, font_->findData(qs(setting(Keys::font, "sans")))));
    const std::string shownSize = words ? look(StyleAttribute::velmorinSize).value_or(size) : size;
    size_->setCurrentIndex(std::max(0, size_->findData(qs(shownSize))));
    size_->setToolTip(words ? QStringLiteral("The size of the selected words")
                            : QStringLiteral("Your text size (select words to size just them)"));

    const std::string inEffect = words ? look(StyleAttribute::velmorinColor).value_or(color) : color;
    // The member's own colour, as it is sent: a blocked buddy's field dims the whole swatch itself.
    // No colour of the member's own: a square of the ink the button's letters take on its surface,
    // given as the style draws it, so that it reads in every look without being drawn again.
    const bool ownColor = ReadableColor::components(inEffect).has_value();
    color_->setIcon(ownColor ? swatch(QColor(qs(inEffect)))
                             : Symbols::icon(swatch(Qt::black), QPalette::ButtonText));
    color_->setToolTip(words ? QStringLiteral("The color of the selected words")
                             : QStringLiteral("Your text color (select words to color just them)"));

    const std::optional<std::string> rainbowCheck =
        words ? look(StyleAttribute::velmorinColor) : std::optional(color);
    const double opacity = rainbowCheck == TextStyle::rainbow ? 1.0 : 0.45;
    if (rainbow_->property("opacity").toDouble() != opacity) {
        rainbow_->setProperty("opacity", opacity);
        rainbow_->setIcon(fadedIcon(QStringLiteral("\U0001F308"), opacity));
    }
    rainbow_->setToolTip(words ? QStringLiteral("Rainbow for the selected words")
                               : QStringLiteral("Rainbow text"));

    highlightGroup_->setEnabled(words);
    highlightGroup_->setToolTip(words ? QStringLiteral("Highlight the selected words")
                                      : QStringLiteral("Select some words to highlight them"));
    highlightPicker_->setIcon(
        swatch(shownColor(look(StyleAttribute::velmorinBack).value_or(lastHighlight), Qt::yellow)));

    clear_->setVisible(words ? box_.selectionIsStyled() : !color.empty());
    clear_->setToolTip(words ? QStringLiteral("Back to your usual look for the selected words")
                             : QStringLiteral("Back to the standard color"));

    field_->setBaseStyle(style());
    const Theme theme = Theme::current();
    field_->setBackground(theme.logBackground(theme.look().isDark));
    refreshing_ = false;
}

void ComposeField::chooseSize(int index) {
    const std::string chosen = size_->itemData(index).toString().toStdString();
    if (selected()) {
        box_.apply(StyleAttribute::velmorinSize, qs(chosen));
        refresh();
    } else {
        defaults_.set(Keys::size, chosen);
    }
}

void ComposeField::pickColor() {
    const bool words = selected();
    const std::optional<QString> current = words ? box_.look(StyleAttribute::velmorinColor) : std::nullopt;
    const std::string shown = current ? current->toStdString() : setting(Keys::color, "");
    auto* dialog = new QColorDialog(shownColor(shown, palette().color(QPalette::Text)), this);
    dialog->setObjectName(QStringLiteral("colorDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    // The selection may move while the dialog is open; the choice applies to the one it was opened for.
    const TextRange range = box_.selection();
    connect(dialog, &QColorDialog::colorSelected, this, [this, words, range](const QColor& chosen) {
        const std::optional<std::string> hex = MessageBox::hex(chosen);
        if (words) {
            box_.noteSelection(range);
            box_.apply(StyleAttribute::velmorinColor, hex ? std::optional<QString>(qs(*hex)) : std::nullopt);
            refresh();
        } else {
            defaults_.set(Keys::color, hex.value_or(""));
        }
    });
    dialog->open();
}

void ComposeField::pickHighlight() {
    if (!selected()) {
        return;
    }
    const std::optional<QString> current = box_.look(StyleAttribute::velmorinBack);
    const std::string shown = current ? current->toStdString() : setting(Keys::highlight, "#ffff00");
    auto* dialog = new QColorDialog(shownColor(shown, Qt::yellow), this);
    dialog->setObjectName(QStringLiteral("highlightDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QColorDialog::ShowAlphaChannel, false);
    const TextRange range = box_.selection();
    connect(dialog, &QColorDialog::colorSelected, this, [this, range](const QColor& chosen) {
        const std::optional<std::string> hex = MessageBox::hex(chosen);
        if (!hex) {
            return;
        }
        defaults_.set(Keys::highlight, *hex);
        box_.noteSelection(range);
        box_.apply(StyleAttribute::velmorinBack, qs(*hex));
        refresh();
    });
    dialog->open();
}

void ComposeField::toggleRainbow() {
    const QString rainbow = qs(TextStyle::rainbow);
    if (selected()) {
        const bool on = box_.look(StyleAttribute::velmorinColor) == rainbow;
        box_.apply(StyleAttribute::velmorinColor, on ? std::nullopt : std::optional<QString>(rainbow));
        refresh();
    } else {
        defaults_.set(Keys::color, setting(Keys::color, "") == TextStyle::rainbow
                                       ? std::string()
                                       : std::string(TextStyle::rainbow));
    }
}

void ComposeField::toggleHighlight() {
    if (box_.look(StyleAttribute::velmorinBack)) {
        box_.apply(StyleAttribute::velmorinBack, std::nullopt);
    } else {
        box_.apply(StyleAttribute::velmorinBack, qs(setting(Keys::highlight, "#ffff00")));
    }
    refresh();
}

void ComposeField::clearStyle() {
    if (selected()) {
        box_.clear();
        refresh();
    } else {
        defaults_.set(Keys::color, "");
    }
}

void ComposeField::updatePlaceholder() {
    placeholder_->setVisible(draft().empty());
}

// The prompt is the field's own words and nothing limits them: the field is never narrower than they
// are, so a window's least size leaves room for them beside its trailing buttons.
void ComposeField::holdPromptRoom() {
    placeholder_->adjustSize();
    const QMargins around = field_->layout()->contentsMargins();
    field_->setMinimumWidth(placeholder_->width() + around.left() + around.right() +
                            2 * field_->view()->frameWidth());
}

void ComposeField::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        // A disabled field cannot be edited through the bar either.
        field_->view()->setReadOnly(!isEnabled());
    } else if (event->type() == QEvent::FontChange && bar_ != nullptr) {
        fitFormatBar();
        holdPromptRoom();
    } else if (event->type() == QEvent::PaletteChange && clear_ != nullptr) {
        // The colour swatch shows the palette's text colour while no colour is chosen.
        refresh();
    }
}

} // namespace velmorin
