/*
 * Keeps a lock button in step with the encryption status of one named conversation and opens a
 * popover with the details. Two session signals lead to refresh, which reads the status again and
 * shows, restyles or hides the button. Coming on screen or taking a new name while visible asks
 * the session for a check, and its result arrives through those same signals. A click builds a
 * fresh popover around E2EDetails, which listens to the same signals by itself. The session object
 * is held by reference in both classes and must outlive them.
 */
#include "app/encryption/e2e_lock_button.hpp"

#include "app/appearance/look.hpp"
#include "app/encryption/encryption_look.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/layout/popup_placement.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/encryption.hpp"

#include <QHBoxLayout>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace velmorin {

// Name and status are fixed for the life of these details; a rebuild reads only the safety number
// anew. A later setName on the lock therefore doesn't reach a popover that is already open.
E2EDetails::E2EDetails(Encryption& encryption, std::string name, E2EStatus status, QWidget* parent)
    : QFrame(parent), encryption_(encryption), name_(std::move(name)), status_(status),
      column_(new QVBoxLayout(this)) {
    setObjectName(QStringLiteral("e2eDetails"));
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(10);
    FaceSizes::hold(*this, {.fixedWidth = fixedWidth});
    // A safety number that comes while the details are open shows up in them.
    for (const auto signal : {&Encryption::e2eGenerationChanged, &Encryption::signedOnChanged}) {
        connect(&encryption_, signal, this, &E2EDetails::rebuild);
    }
    rebuild();
}

void E2EDetails::rebuild() {
    EncryptionLook::clear(*column_);
    const LockRules::Details texts = LockRules::details(status_, name_);

    auto* heading = new QWidget(this);
    auto* headingRow = new QHBoxLayout(heading);
    headingRow->setContentsMargins(0, 0, 0, 0);
    headingRow->setSpacing(6);
    auto* symbol = new QLabel(heading);
    PaletteRules::symbol(*symbol, texts.symbol, 14, QPalette::WindowText);
    headingRow->addWidget(symbol);
    QLabel* headingText =
        EncryptionLook::outsideLabel(texts.heading, OutsideText::Shape::line, TextRole::headline, heading);
    headingText->setObjectName(QStringLiteral("detailsHeading"));
    headingRow->addWidget(headingText, 1);
    column_->addWidget(heading);

    QLabel* paragraph = SheetLook::sentenceLabel(texts.paragraph, TextRole::body, this);
    paragraph->setObjectName(QStringLiteral("detailsParagraph"));
    column_->addWidget(paragraph);

    // The session is asked for a number only when the status is encrypted. In the other cases the
    // details end after the paragraph.
    const std::optional<std::string> number =
        status_ == E2EStatus::encrypted ? encryption_.safetyNumber(name_) : std::nullopt;
    // Number and comparison text must both be there, so digits never stand without the words on
    // how to compare them.
    if (number && texts.comparison) {
        auto* divider = new QFrame(this);
        divider->setObjectName(QStringLiteral("safetyDivider"));
        divider->setFrameShape(QFrame::HLine);
        divider->setFrameShadow(QFrame::Sunken);
        column_->addWidget(divider);
        column_->addWidget(
            EncryptionLook::wrappingLabel("Safety number", EncryptionLook::subheadline(), this));
        // Groups of five digits break at their spaces; the text stays exactly as the session gave it.
        auto* digits = new WrappingLabel(qs(*number), this);
        digits->setObjectName(QStringLiteral("safetyNumber"));
        digits->setFont(EncryptionLook::monospacedBody());
        digits->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        column_->addWidget(digits);
        QLabel* comparison = SheetLook::sentenceLabel(*texts.comparison, TextRole::caption, this);
        comparison->setObjectName(QStringLiteral("comparison"));
        comparison->setForegroundRole(QPalette::PlaceholderText);
        column_->addWidget(comparison);
    }
    // Sizes are settled from the inside out: the layout takes in the new items, this frame fits
    // itself to the layout, then the parent fits itself to the frame. In another order the outer
    // sizes would rest on the old content.
    column_->activate();
    adjustSize();
    if (parentWidget() != nullptr) {
        parentWidget()->adjustSize();
    }
}

E2ELockButton::E2ELockButton(Encryption& encryption, std::string name, QWidget* parent)
    : QWidget(parent), encryption_(encryption), name_(std::move(name)), button_(new QToolButton(this)) {
    setObjectName(QStringLiteral("e2eLock"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(button_);
    button_->setObjectName(QStringLiteral("lockButton"));
    button_->setAutoRaise(true);
    // The lock stands as tall as the body text of the look worn now: a skin's larger face makes it larger.
    const auto followFace = [this] {
        // pixelSize gives -1 for a font sized in points, so the body font must be set in pixels.
        const int body = TextStyles::font(TextRole::body).pixelSize();
        button_->setIconSize(QSize(body, body));
    };
    connect(&LookSource::shared(), &LookSource::changed, this, followFace);
    followFace();
    connect(button_, &QToolButton::clicked, this, &E2ELockButton::openDetails);
    // Statuses and safety numbers change only together with the generation, or with the session.
    for (const auto signal : {&Encryption::e2eGenerationChanged, &Encryption::signedOnChanged}) {
        connect(&encryption_, signal, this, &E2ELockButton::refresh);
    }
    refresh();
}

// The new name's known status shows at once, before any check. A hidden lock asks for none here,
// since showEvent will ask when it appears.
void E2ELockButton::setName(std::string name) {
    if (name == name_) {
        return;
    }
    name_ = std::move(name);
    refresh();
    if (isVisible()) {
        encryption_.checkE2E(name_);
    }
}

void E2ELockButton::setTrailingGap(int gap) {
    gap_ = gap;
    refresh();
}

void E2ELockButton::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Whatever the status, also while nothing shows.
    encryption_.checkE2E(name_);
}

void E2ELockButton::refresh() {
    const std::optional<LockLook> look = LockRules::look(encryption_.e2eStatus(name_));
    // Only the inner button is hidden. This widget stays visible in its row, so it still gets its
    // show event and setName still sees it as on screen while there is no lock to draw.
    button_->setVisible(look.has_value());
    // With a gap of 8 the right margin is 8 beside a lock and 0 without one. The gap is kept in
    // gap_, so it returns when the lock does.
    layout()->setContentsMargins(0, 0, look ? gap_ : 0, 0);
    if (!look) {
        return;
    }
    // The look's opacity becomes the alpha of white ink, so 0.5 gives a half-transparent lock.
    QColor ink(Qt::white);
    ink.setAlphaF(static_cast<float>(look->opacity));
    button_->setIcon(Symbols::icon(look->symbol, ink));
    button_->setToolTip(look->tooltip);
    button_->setAccessibleName(look->tooltip);
}

// At most one popover is open at a time. Closing deletes it, which empties the QPointer, and the
// next click builds a new one with the status of that moment.
void E2ELockButton::openDetails() {
    if (popover_) {
        return;
    }
    popover_ = new QFrame(this, Qt::Popup);
    popover_->setObjectName(QStringLiteral("lockPopover"));
    popover_->setAttribute(Qt::WA_DeleteOnClose);
    popover_->setFrameShape(QFrame::StyledPanel);
    auto* padding = new QVBoxLayout(popover_);
    const int margin = style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
    padding->setContentsMargins(margin, margin, margin, margin);
    // Ties the popover's size to its content, so it also follows when a safety number arrives and
    // the details grow.
    padding->setSizeConstraint(QLayout::SetFixedSize);
    padding->addWidget(new E2EDetails(encryption_, name_, encryption_.e2eStatus(name_), popover_));
    // It hangs below the lock, centred on it, as far as the screen has room.
    PopupPlacement::showAt(*popover_, *button_, PopupPlacement::Across::centred);
}

} // namespace velmorin
