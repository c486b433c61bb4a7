/*
 * A dialog for choosing the props to wear. It edits slots_, a draft taken from the worn props when
 * the sheet is made; wear() sends the draft to the rooms, and Cancel drops it. Each slot has a row
 * of controls that write to the draft by index, so adding or removing a slot goes through
 * rebuildSlots, which makes all the rows anew, while a change of spot only sets the pickers again.
 * refresh() then settles what shows, by the draft and by whether the server supports media.
 */
#include "app/rooms/props_sheet.hpp"

#include "app/rooms/scene_painting.hpp"
#include "app/widgets/controls/prefilled_field.hpp"
#include "app/widgets/layout/flow_layout.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/pictures/picture_requests.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "protocol/wire/capability.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace velmorin {
namespace {

// An emoji in a slot's field, near the size of the suggestions' title font.
constexpr int emojiFieldPixels = 18;
constexpr int sheetWidth = 520;
constexpr int columnWidth = sheetWidth - 40;
constexpr int pictureFrameHeight = 32;

// A worn picture as the scene draws it, at side 30 in the middle of its frame: its emoji until the
// picture is here, and for good when the one remote-picture rule refuses its address.
class PropPreview : public QWidget {
public:
    PropPreview(Prop prop, PictureRequests& requests, RemoteImages& cache, QWidget* parent)
        : QWidget(parent), prop_(std::move(prop)), pictures_(cache, requests) {
        // Any picture's arrival repaints the preview, whichever prop it was for. qOverload<> picks
        // the update() that takes no arguments.
        connect(&requests, &PictureRequests::arrived, this, qOverload<>(&QWidget::update));
        setAccessibleName(OutsideText::line(prop_.emoji));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // A copy, so that dropping the size leaves prop_ as it was.
        Prop drawn = prop_;
        // The size is the slider's: the preview shows the picture itself.
        drawn.size.reset();
        PropImage::paint(painter, drawn, 30, QRectF(rect()).center(), pictures_);
    }

private:
    Prop prop_;
    PropPictures pictures_;
};

} // namespace

PropsSheet::PropsSheet(Models models, QWidget* parent, RemoteImages& cache)
    : QDialog(parent), models_(std::move(models)), cache_(cache),
      requests_(new PictureRequests(cache, this)) {
    setWindowModality(Qt::WindowModal);
    QVBoxLayout* column = SheetLook::sheetColumn(*this, {.objectName = "propsSheet",
                                                         .title = PropsSheetRules::title,
                                                         .width = sheetWidth,
                                                         .spacing = 12,
                                                         .titleRole = TextRole::headline});
    QLabel* intro = SheetLook::wrappingLabel(PropsSheetRules::intro, TextRole::caption, this);
    intro->setObjectName("propsIntro");
    FaceSizes::hold(*intro, {.fixedWidth = columnWidth});
    intro->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(intro);

    // The slots and the suggestions share one widget, whose height holdDressingHeight fixes. The
    // stretch at its end takes up what they leave, so rows coming and going do not resize the
    // sheet.
    dressing_ = new QWidget(this);
    dressing_->setObjectName("dressing");
    auto* dressing = new QVBoxLayout(dressing_);
    dressing->setContentsMargins(0, 0, 0, 0);
    dressing->setSpacing(12);
    auto* slotArea = new QWidget(dressing_);
    slotRows_ = new QVBoxLayout(slotArea);
    slotRows_->setContentsMargins(0, 0, 0, 0);
    slotRows_->setSpacing(12);
    dressing->addWidget(slotArea);
    dressing->addWidget(makeSuggestions());
    dressing->addStretch(1);
    column->addWidget(dressing_);
    wardrobe_ = makeWardrobeSection();
    column->addWidget(wardrobe_);

    problemLine_ = SheetLook::errorLine(this);
    problemLine_->setObjectName("propsProblem");
    FaceSizes::hold(*problemLine_, {.fixedWidth = columnWidth});
    column->addWidget(problemLine_);

    auto* bottom = new QHBoxLayout;
    takeOff_ = new QPushButton(qs(PropsSheetRules::takeEverythingOff), this);
    takeOff_->setObjectName("takeEverythingOff");
    // A dialog's push buttons are autoDefault unless told otherwise, and Return would press this
    // one while it has the focus.
    takeOff_->setAutoDefault(false);
    connect(takeOff_, &QPushButton::clicked, this, [this] {
        // Only the draft is emptied; the worn props change when Wear sends it.
        slots_.clear();
        rebuildSlots();
    });
    bottom->addWidget(takeOff_);
    bottom->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName("cancel");
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    bottom->addWidget(cancel);
    wear_ = new QPushButton(qs(PropsSheetRules::wear), this);
    wear_->setObjectName("wear");
    connect(wear_, &QPushButton::clicked, this, &PropsSheet::wear);
    bottom->addWidget(wear_);
    column->addLayout(bottom);
    // Return wears; Escape is the dialog's own reject.
    wear_->setDefault(true);

    connect(&models_.rooms, &Rooms::wardrobeChanged, this, &PropsSheet::rebuildWardrobe);
    // Comes after the widgets are made, since refresh() reaches for the suggestions, the hint, the
    // wardrobe and the button.
    models_.server.watch(this, [this] { refresh(); });
    slots_ = PropsSheetRules::slotsFrom(models_.rooms.myProps());
    rebuildSlots();
    rebuildWardrobe();
}

PropsSheet::~PropsSheet() = default;

// Makes a field that hands its text to `keep` at each change, with `cut` given to the field's
// limit. The connection owns `keep`, so whatever that captures must stay valid as long as the
// field does.
QLineEdit* PropsSheet::cutField(const QString& placeholder, const char* objectName,
                                std::string (*cut)(std::string_view),
                                std::function<void(const std::string&)> keep, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(QString::fromLatin1(objectName));
    field->setPlaceholderText(placeholder);
    field->setAccessibleName(placeholder);
    PrefilledField::limit(*field, cut);
    connect(field, &QLineEdit::textChanged, this,
            [field, keep = std::move(keep)] { keep(PrefilledField::text(*field).toStdString()); });
    return field;
}

void PropsSheet::showsEmoji(QLineEdit& field) {
    QFont large = field.font();
    large.setPixelSize(emojiFieldPixels);
    field.setFont(large);
    EmojiPicture::field(field);
}

bool PropsSheet::withWardrobe() const {
    return models_.server.supports(Capability::media);
}

void PropsSheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Asked for at each show, and only of a server that supports media. A change it brings reaches
    // rebuildWardrobe through wardrobeChanged.
    if (withWardrobe()) {
        models_.rooms.getWardrobe();
    }
}

QWidget* PropsSheet::makeSuggestions() {
    suggestions_ = new QWidget(dressing_);
    suggestions_->setObjectName("suggestions");
    auto* column = new QVBoxLayout(suggestions_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* buttons = new QWidget(suggestions_);
    auto* flow = new FlowLayout(4, buttons);
    // The desktop's colour face first: a text face's outline of ☕ or ⭐ would win the fallback.
    QFont title3 = EmojiPicture::colourFont(font());
    title3.setPixelSize(20);
    for (std::size_t i = 0; i < PropsSheetRules::suggestions.size(); ++i) {
        const std::string emoji(PropsSheetRules::suggestions[i]);
        auto* button = new QToolButton(buttons);
        button->setObjectName(QStringLiteral("suggestion%1").arg(i));
        button->setText(qs(emoji));
        button->setAccessibleName(qs(emoji));
        button->setAutoRaise(true);
        button->setFont(title3);
        EmojiPicture::tiled(*button);
        connect(button, &QToolButton::clicked, this, [this, emoji] { add(Prop{.emoji = emoji}); });
        flow->addWidget(button);
    }
    // Asked once every button is in the layout, as the height depends on how they wrap at 480.
    // Fixing the size lets holdDressingHeight read it before the sheet is laid out.
    buttons->setFixedSize(columnWidth, flow->heightForWidth(columnWidth));
    // Must be the first item added: holdDressingHeight takes item 0 to be the buttons.
    column->addWidget(buttons);
    hint_ = SheetLook::wrappingLabel("", TextRole::caption2, suggestions_);
    hint_->setObjectName("suggestionsHint");
    FaceSizes::hold(*hint_, {.fixedWidth = columnWidth});
    hint_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(hint_);
    return suggestions_;
}

// Builds the controls for slots_[index], which must exist. Handlers capture the index and not the
// slot; those for the emoji, size and removal check it first, because an old row lives until the
// event loop deletes it and slots_ may have shrunk by then. The row has no parent until
// rebuildSlots adds it to the layout.
QWidget* PropsSheet::slotRow(std::size_t index) {
    const PropSlot& slot = slots_[index];
    auto* row = new QWidget;
    row->setFixedHeight(slotRowHeight());
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    const QString number = QString::number(index);
    if (slot.prop.media) {
        auto* picture = new PropPreview(slot.prop, *requests_, cache_, row);
        picture->setObjectName("slotPicture" + number);
        LeastSize::picture(*picture, {60, pictureFrameHeight});
        line->addWidget(picture);
    } else {
        auto* emoji = cutField(
            qs(PropsSheetRules::emojiPlaceholder), "", &PropsSheetRules::typedEmoji,
            [this, index](const std::string& kept) {
                if (index < slots_.size()) {
                    slots_[index].prop.emoji = kept;
                }
            },
            row);
        emoji->setObjectName("slotEmoji" + number);
        PrefilledField::prefill(*emoji, slot.prop.emoji);
        FaceSizes::hold(*emoji, {.fixedWidth = 60});
        showsEmoji(*emoji);
        line->addWidget(emoji);
    }
    auto* spot = new QComboBox(row);
    spot->setObjectName("slotSpot" + number);
    spot->setAccessibleName(qs(PropsSheetRules::spotLabel));
    FaceSizes::hold(*spot, {.fixedWidth = 120});
    // Filled in the order of PropSpots::all, so a picker's index is the array's too; the handler
    // below and refreshSpots count on it.
    for (const PropSpot each : PropSpots::all) {
        spot->addItem(qs(PropSpots::text(each)));
    }
    // activated comes from the user's choice and not from setCurrentIndex. choose() is given all
    // the slots, so every picker is set again and not just this one.
    connect(spot, &QComboBox::activated, this, [this, index](int chosen) {
        PropsSheetRules::choose(slots_, index, PropSpots::all[static_cast<std::size_t>(chosen)]);
        refreshSpots();
    });
    spotPickers_.push_back(spot);
    line->addWidget(spot);
    auto* size = new QSlider(Qt::Horizontal, row);
    size->setObjectName("slotSize" + number);
    size->setAccessibleName(qs(PropsSheetRules::sizeLabel));
    size->setToolTip(qs(PropsSheetRules::sizeLabel));
    FaceSizes::hold(*size, {.fixedWidth = 100});
    size->setRange(0, PropsSheetRules::sliderSteps);
    // Set before the connection is made, so that showing a row does not write a rounded size into
    // the draft.
    size->setValue(PropsSheetRules::stepOf(slot.size));
    connect(size, &QSlider::valueChanged, this, [this, index, size](int step) {
        // The draft keeps the rounded size, and the handle moves to where that size lies: if step
        // 7 gave a size whose own step is 8, it would go to 8. Signals are blocked for the move,
        // or this handler would run again inside itself.
        const double rounded = PropsSheetRules::roundedSize(PropsSheetRules::sizeAt(step));
        if (index < slots_.size()) {
            slots_[index].size = rounded;
        }
        if (PropsSheetRules::stepOf(rounded) != step) {
            const QSignalBlocker quiet(size);
            size->setValue(PropsSheetRules::stepOf(rounded));
        }
    });
    line->addWidget(size);
    auto* remove = new QToolButton(row);
    remove->setObjectName("slotRemove" + number);
    remove->setAccessibleName(qs(PropsSheetRules::removeLabel));
    remove->setToolTip(qs(PropsSheetRules::removeLabel));
    remove->setAutoRaise(true);
    remove->setIcon(Symbols::icon("minus.circle", QPalette::WindowText));
    connect(remove, &QToolButton::clicked, this, [this, index] {
        if (index < slots_.size()) {
            slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(index));
            // The rows go later, this button with them.
            rebuildSlots();
        }
    });
    line->addWidget(remove);
    line->addStretch(1);
    return row;
}

// Measures unshown controls of the kinds slotRow uses, dressed the same way, so the height follows
// the desktop's style and fonts. The tallest counts, and never less than a picture frame's 32. A
// taller control added to slotRow has to be added here too.
int PropsSheet::slotRowHeight() const {
    QLineEdit emoji;
    showsEmoji(emoji);
    const QComboBox spot;
    const QSlider size(Qt::Horizontal);
    QToolButton remove;
    remove.setAutoRaise(true);
    remove.setIcon(Symbols::icon("minus.circle", QPalette::WindowText));
    return std::max({pictureFrameHeight, emoji.sizeHint().height(), spot.sizeHint().height(),
                     size.sizeHint().height(), remove.sizeHint().height()});
}

void PropsSheet::holdDressingHeight() {
    // Must equal the spacing of the dressing and slot layouts set in the constructor.
    const int gap = 12;
    const int row = slotRowHeight();
    const int hint = hint_->heightForWidth(columnWidth);
    const QWidget& buttons = *suggestions_->layout()->itemAt(0)->widget();
    // The suggestions show under one row fewer than the most; the most rows show alone.
    const int most = static_cast<int>(Prop::maximumWorn);
    // A hint that gives no height for the width falls back on its size hint.
    const int suggestions =
        buttons.height() + suggestions_->layout()->spacing() + (hint > 0 ? hint : hint_->sizeHint().height());
    // If the most were 3, with rows 32 high and suggestions 100 high, one row fewer would need 2 *
    // 44 + 100 = 188 and all the rows 3 * 32 + 2 * 12 = 120, so 188 would be held.
    const int fewer = (most - 1) * (row + gap) + suggestions;
    const int all = most * row + (most - 1) * gap;
    dressing_->setFixedHeight(std::max(fewer, all));
}

void PropsSheet::rebuildSlots() {
    // The old rows go later (one of their buttons may be what asked for this), out of the sheet at once.
    while (QLayoutItem* item = slotRows_->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            row->hide();
            row->setParent(nullptr);
            row->deleteLater();
        }
        // takeAt gives the item up without deleting it, and the item does not own its widget, so
        // each is disposed of separately.
        delete item;
    }
    // slotRow appends each new picker, so the list must start empty for spotPickers_[i] to belong
    // to slots_[i].
    spotPickers_.clear();
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        slotRows_->addWidget(slotRow(i));
    }
    // An empty area is hidden, or the layout's spacing would still push the suggestions down.
    slotRows_->parentWidget()->setVisible(!slots_.empty());
    refreshSpots();
    refresh();
}

void PropsSheet::refreshSpots() {
    for (std::size_t i = 0; i < spotPickers_.size() && i < slots_.size(); ++i) {
        const auto at = std::find(PropSpots::all.begin(), PropSpots::all.end(), slots_[i].spot);
        const QSignalBlocker quiet(spotPickers_[i]);
        spotPickers_[i]->setCurrentIndex(static_cast<int>(at - PropSpots::all.begin()));
    }
}

void PropsSheet::add(Prop prop) {
    // A prop that is turned down leaves the rows, and the focus in them, as they are.
    if (PropsSheetRules::add(slots_, std::move(prop))) {
        rebuildSlots();
    }
}

void PropsSheet::wear() {
    models_.rooms.setProps(PropsSheetRules::worn(slots_));
    accept();
}

void PropsSheet::refresh() {
    const bool media = withWardrobe();
    suggestions_->setVisible(PropsSheetRules::canAdd(slots_));
    // The text is set before the height is held, because the hint's height is measured from it.
    hint_->setText(qs(media ? PropsSheetRules::hintWithWardrobe : PropsSheetRules::hintAlone));
    holdDressingHeight();
    takeOff_->setEnabled(!slots_.empty());
    wardrobe_->setVisible(media);
    SheetLook::showError(*problemLine_, problem_);
    refreshWardrobe();
}

} // namespace velmorin
