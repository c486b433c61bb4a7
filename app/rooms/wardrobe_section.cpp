// The props sheet's lower half: the member's wardrobe, and a picture of their own on its way into it.
#include "app/platform/desktop_calls.hpp"
#include "app/rooms/props_sheet.hpp"

#include "app/appearance/theme.hpp"
#include "app/rooms/wardrobe_rules.hpp"
#include "app/rooms/wardrobe_upload.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/prefilled_field.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/pictures/remote_image.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/logging/log.hpp"
#include "clientkit/pictures/backdrop_image.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/uploads.hpp"

#include <QAction>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFrame>
#include <QGraphicsOpacityEffect>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QThreadPool>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <variant>

namespace velmorin {
namespace {

constexpr int columnWidth = 480;
constexpr int cellWidth = 72;
constexpr int cellSpacing = 8;
// The grid grows with its rows up to this height and scrolls beyond it.
constexpr int gridHeight = 180;

// Asks Qt which formats it can read at run time, so the filter follows the installed image
// plugins. With png and jpg alone the result would be "Images (*.png *.jpg)".
QString imageFilter() {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    }
    return QStringLiteral("Images (%1)").arg(patterns.join(u' '));
}

// One wardrobe item: its picture (its emoji until the picture is here), its name and, while an
// operator has not approved it, "Waiting". Pressed like a plain button.
class WardrobeCell : public QFrame {
public:
    // Everything shown is fixed here from the item; a cell has no way to update itself, so a
    // changed wardrobe needs new cells from rebuildWardrobe. The item is only read during
    // construction, and what a press does is left to the callback.
    WardrobeCell(const WardrobeItem& item, RemoteImages& cache, std::function<void()> pressed,
                 QWidget* parent)
        : QFrame(parent), pressed_(std::move(pressed)) {
        setObjectName("wardrobeCell");
        setProperty("media", qs(item.media.id));
        FaceSizes::hold(*this, {.fixedWidth = cellWidth});
        setCursor(Qt::PointingHandCursor);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(2);
        auto* placeholder = new QLabel;
        PlainByDefault::setOutsideText(*placeholder, item.emoji, OutsideText::Shape::line);
        QFont emoji = EmojiPicture::colourFont(font());
        emoji.setPixelSize(28);
        placeholder->setFont(emoji);
        EmojiPicture::onGround(*placeholder);
        placeholder->setAlignment(Qt::AlignCenter);
        LeastSize::picture(*placeholder, {48, 48});
        // A missing, malformed or empty address all end as no address, so RemoteImage is given
        // either a usable URL or none, and the emoji placeholder stands in.
        std::optional<QUrl> address;
        if (const auto where = WardrobeRules::pictureAddress(item)) {
            if (QUrl url(qs(*where)); url.isValid() && !url.isEmpty()) {
                address = url;
            }
        }
        auto* picture = new RemoteImage(address, PictureFit::fit, placeholder, this, cache);
        picture->setObjectName("wardrobePicture");
        LeastSize::picture(*picture, {48, 48});
        const bool wearable = WardrobeRules::wearable(item);
        if (!wearable) {
            // The effect sits on the picture alone, so the name and the "Waiting" line keep their
            // full strength. The picture owns the effect once it is set.
            auto* faded = new QGraphicsOpacityEffect(picture);
            faded->setOpacity(0.5);
            picture->setGraphicsEffect(faded);
        }
        column->addWidget(picture, 0, Qt::AlignHCenter);
        const QString label = qs(WardrobeRules::label(item));
        auto* name = new QLabel(this);
        name->setObjectName("wardrobeName");
        name->setTextFormat(Qt::PlainText);
        TextStyles::give(*name, TextRole::caption2);
        name->setAlignment(Qt::AlignHCenter);
        // The cut is measured with the label's own font, so the text style has to be given before
        // this. The full name is still available as the accessible name.
        PlainByDefault::setShownText(
            *name,
            QFontMetrics(name->font()).elidedText(OutsideText::line(label), Qt::ElideRight, cellWidth));
        column->addWidget(name);
        if (!wearable) {
            auto* waiting = new QLabel(qs(WardrobeRules::waiting), this);
            waiting->setObjectName("wardrobeWaiting");
            QFont bold = TextStyles::font(TextRole::caption2);
            bold.setBold(true);
            waiting->setFont(bold);
            waiting->setAlignment(Qt::AlignHCenter);
            PaletteRules::ink(*waiting, &Theme::orange);
            column->addWidget(waiting);
        }
        setToolTip(qs(WardrobeRules::tooltip(item)));
        setAccessibleName(label);
        // Qt builds the context menu from the actions added to the cell, which rebuildWardrobe
        // does for removable items; a cell without actions shows no menu.
        setContextMenuPolicy(Qt::ActionsContextMenu);
    }

protected:
    // The press is the cell's, so that its release comes back here whatever lies under it.
    void mousePressEvent(QMouseEvent* event) override {
        // Any other button is ignored here and goes on to the parent.
        event->setAccepted(event->button() == Qt::LeftButton);
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        // Letting go outside the cell cancels the press, as with an ordinary button.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
            pressed_();
        }
    }

private:
    std::function<void()> pressed_;
};

} // namespace

// Builds the fixed widgets of the section and keeps pointers to those that change later. It has to
// run before rebuildWardrobe or refreshWardrobe, which use those pointers without checking them.
// The cells and the texts that depend on state are left to those two.
QWidget* PropsSheet::makeWardrobeSection() {
    auto* section = new QWidget(this);
    section->setObjectName("wardrobeSection");
    auto* column = new QVBoxLayout(section);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* divider = new QFrame(section);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);
    column->addWidget(divider);

    auto* header = new QHBoxLayout;
    auto* title = new QLabel(qs(WardrobeRules::header), section);
    QFont subheadline = TextStyles::font(TextRole::body);
    subheadline.setPixelSize(12);
    subheadline.setBold(true);
    title->setFont(subheadline);
    header->addWidget(title);
    header->addStretch(1);
    addPicture_ = new QPushButton(qs(WardrobeRules::addPicture), section);
    addPicture_->setObjectName("addPicture");
    // An auto-default button in a dialog can be pressed by Enter typed in a text field; this keeps
    // Enter from opening the file chooser.
    addPicture_->setAutoDefault(false);
    connect(addPicture_, &QPushButton::clicked, this, &PropsSheet::openChooser);
    header->addWidget(addPicture_);
    column->addLayout(header);

    newPropRow_ = makeNewPropRow();
    column->addWidget(newPropRow_);

    emptyHint_ = SheetLook::wrappingLabel(WardrobeRules::emptyHint, TextRole::caption, section);
    emptyHint_->setObjectName("wardrobeHint");
    FaceSizes::hold(*emptyHint_, {.fixedWidth = columnWidth});
    emptyHint_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(emptyHint_);

    grid_ = new QScrollArea(section);
    grid_->setObjectName("wardrobeGrid");
    grid_->setFrameShape(QFrame::NoFrame);
    grid_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grid_->setWidgetResizable(true);
    FaceSizes::hold(*grid_, {.fixedWidth = columnWidth});
    // Made without a parent because setWidget hands it to the scroll area. rebuildWardrobe reaches
    // it again through the layout's parentWidget().
    auto* cells = new QWidget;
    cells_ = new QGridLayout(cells);
    cells_->setContentsMargins(0, 0, 0, 0);
    cells_->setHorizontalSpacing(cellSpacing);
    cells_->setVerticalSpacing(cellSpacing);
    // Without the alignment a few cells would spread over the whole resizable area instead of
    // packing from the top left.
    cells_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    grid_->setWidget(cells);
    column->addWidget(grid_);

    noteLine_ = SheetLook::wrappingLabel("", TextRole::caption, section);
    noteLine_->setObjectName("wardrobeNote");
    FaceSizes::hold(*noteLine_, {.fixedWidth = columnWidth});
    noteLine_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(noteLine_);
    return section;
}

// The row is made once and reused for every new picture: refreshWardrobe shows it while newProp_
// is set and fills it from there. The fields write back into newProp_ as they change, so upload
// reads its values from newProp_ and not from the widgets.
QWidget* PropsSheet::makeNewPropRow() {
    auto* row = new QWidget(this);
    row->setObjectName("newPropRow");
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    preview_ = new QLabel(row);
    preview_->setObjectName("newPropPreview");
    LeastSize::picture(*preview_, {44, 44});
    preview_->setAlignment(Qt::AlignCenter);
    line->addWidget(preview_);
    name_ = cutField(
        qs(WardrobeRules::namePlaceholder), "newPropName", &WardrobeRules::typedName,
        [this](const std::string& kept) {
            // The row outlives the picture it describes, so a change can arrive with no new
            // picture to write to.
            if (newProp_) {
                newProp_->name = kept;
            }
        },
        row);
    line->addWidget(name_, 1);
    standIn_ = cutField(
        qs(WardrobeRules::standInPlaceholder), "newPropStandIn", &PropsSheetRules::typedEmoji,
        [this](const std::string& kept) {
            if (newProp_) {
                newProp_->emoji = kept;
            }
        },
        row);
    standIn_->setToolTip(qs(WardrobeRules::standInTip));
    FaceSizes::hold(*standIn_, {.fixedWidth = 70});
    showsEmoji(*standIn_);
    line->addWidget(standIn_);
    progressBar_ = new QProgressBar(row);
    progressBar_->setObjectName("newPropProgress");
    // The bar works in whole numbers, so the upload's fraction is shown in thousandths: 0.25
    // becomes 250.
    progressBar_->setRange(0, 1000);
    progressBar_->setTextVisible(false);
    FaceSizes::hold(*progressBar_, {.fixedWidth = 60});
    line->addWidget(progressBar_);
    save_ = new QPushButton(qs(WardrobeRules::save), row);
    save_->setObjectName("newPropSave");
    save_->setAutoDefault(false);
    connect(save_, &QPushButton::clicked, this, &PropsSheet::upload);
    line->addWidget(save_);
    auto* drop = new QToolButton(row);
    drop->setObjectName("newPropDrop");
    drop->setAccessibleName(qs(WardrobeRules::dropLabel));
    drop->setToolTip(qs(WardrobeRules::dropLabel));
    drop->setAutoRaise(true);
    drop->setIcon(Symbols::icon("xmark.circle", QPalette::WindowText));
    // progress_ is left alone, so after a drop in the middle of an upload Add Picture stays
    // disabled until that upload is saved or fails.
    connect(drop, &QToolButton::clicked, this, [this] {
        // An upload under way goes on; only the row goes.
        newProp_.reset();
        rebuildWardrobe();
    });
    line->addWidget(drop);
    return row;
}

// Throws the cells away and makes one for each item in the session's wardrobe, then sizes the grid
// and refreshes the sheet. Call it when the items may have changed; for progress or the new
// picture's row, refreshWardrobe is enough and leaves the cells alone.
void PropsSheet::rebuildWardrobe() {
    SheetLook::clear(*cells_);
    const std::vector<WardrobeItem>& items = models_.rooms.wardrobe();
    // The last cell in a row needs no gap after it, so one spacing is added to the width before
    // dividing: (480 + 8) / (72 + 8) gives 6 columns, which take 6 * 72 + 5 * 8 = 472 pixels.
    const int columns = std::max(1, (columnWidth + cellSpacing) / (cellWidth + cellSpacing));
    int placed = 0;
    int rowHeight = 0;
    for (const WardrobeItem& item : items) {
        const std::string media = item.media.id;
        auto* cell = new WardrobeCell(
            item, cache_,
            [this, item] {
                if (auto prop = WardrobeRules::propFor(item, slots_)) {
                    add(std::move(*prop));
                }
            },
            cells_->parentWidget());
        if (WardrobeRules::removable(item)) {
            // The action is a child of its cell and goes away with it.
            auto* remove = new QAction(qs(WardrobeRules::removeEntry), cell);
            remove->setObjectName("removeFromWardrobe");
            connect(remove, &QAction::triggered, this, [this, media] { removeFromWardrobe(media); });
            cell->addAction(remove);
        }
        cells_->addWidget(cell, placed / columns, placed % columns);
        // The tallest cell sets the height for every row; a waiting item has one line more than an
        // approved one.
        rowHeight = std::max(rowHeight, cell->sizeHint().height());
        ++placed;
    }
    // Measured from the cells themselves: new children of a shown widget count as hidden in its
    // layout until they are shown on the next turn.
    const int rows = (placed + columns - 1) / columns;
    const int height = rows == 0 ? 0 : rows * rowHeight + (rows - 1) * cellSpacing;
    grid_->setFixedHeight(std::min(height, gridHeight));
    refresh();
}

// Brings the section's widgets in line with newProp_, progress_ and note_ without touching the
// cells, which makes it cheap enough to run at each progress step of an upload.
void PropsSheet::refreshWardrobe() {
    // A new picture in preparation for saving counts as content, so the hint gives way to the row
    // even while the wardrobe itself has no items.
    const bool empty = models_.rooms.wardrobe().empty() && !newProp_;
    emptyHint_->setVisible(empty);
    grid_->setVisible(!empty);
    // This tests whether an upload is running, not how far it is: progress_ at 0 is still set and
    // keeps the button disabled.
    addPicture_->setEnabled(!progress_);
    newPropRow_->setVisible(newProp_.has_value());
    if (newProp_) {
        const qreal ratio = devicePixelRatioF();
        QPixmap shown;
        if (!newProp_->preview.isNull()) {
            // Scaled in device pixels and then marked with the ratio, so it stays sharp and keeps
            // its size: at a ratio of 2 the picture fits 88 by 88 pixels and is laid out as 44 by
            // 44.
            shown = QPixmap::fromImage(newProp_->preview.scaled(QSize(44, 44) * ratio, Qt::KeepAspectRatio,
                                                                Qt::SmoothTransformation));
            shown.setDevicePixelRatio(ratio);
        }
        preview_->setPixmap(shown);
        // The fields are written only when they differ from newProp_. This runs during an upload
        // too, and writing the same text back each time would disturb someone who is typing.
        if (PrefilledField::text(*name_).toStdString() != newProp_->name) {
            PrefilledField::prefill(*name_, qs(newProp_->name));
        }
        if (PrefilledField::text(*standIn_).toStdString() != newProp_->emoji) {
            PrefilledField::prefill(*standIn_, qs(newProp_->emoji));
        }
    }
    progressBar_->setVisible(progress_.has_value());
    if (progress_) {
        progressBar_->setValue(static_cast<int>(*progress_ * 1000));
    }
    save_->setEnabled(!progress_);
    PlainByDefault::setMixedText(*noteLine_, note_.value_or(Sentence()));
    noteLine_->setVisible(note_.has_value());
}

// Clears the last problem before anything else, so an old message does not stand beside a new
// choice. While a chooser is there, another press raises it instead of opening a second one.
void PropsSheet::openChooser() {
    problem_.reset();
    refresh();
    if (chooser_) {
        chooser_->raise();
        return;
    }
    chooser_ =
        DesktopCalls::panel(this, qs(WardrobeRules::addPicture), QFileDialog::ExistingFile, imageFilter());
    chooser_->setObjectName("propPictureChooser");
    connect(chooser_, &QFileDialog::fileSelected, this, &PropsSheet::choose);
    chooser_->open();
}

void PropsSheet::choose(const QString& path) {
    if (path.isEmpty()) {
        return;
    }
    // Numbers this choice so that prepared can tell a late result from the current one. If a
    // second file is chosen while the first is still being decoded, the first comes back as 1
    // while choices_ is 2, and it is dropped.
    const int choice = ++choices_;
    preparing_ = true;
    QPointer<PropsSheet> self(this);
    // A large photograph takes a while to decode and encode; the sheet stays responsive meanwhile.
    QThreadPool::globalInstance()->start([self, choice, path] {
        // The worker fills only these locals and never touches the sheet, which belongs to the GUI
        // thread. An engaged `shown` is what marks a failure for prepared.
        QByteArray bytes;
        std::optional<Sentence> shown;
        std::string reported;
        std::string unreadableBecause;
        try {
            bytes = BackdropImage::prepareProp(PictureSource::file(path));
        } catch (const PictureProblem& problem) {
            // The member sees the file named; the operators never learn the member's file name.
            shown = message(problem, path.toStdString());
            reported = std::string(PictureProblem::description(problem.kind()));
        } catch (const std::exception& error) {
            // The exception's own words go to the log alone; the member and the operators both get
            // the fixed sentence.
            unreadableBecause = error.what();
            shown = Sentence::words(WardrobeRules::unreadable);
            reported = std::string(WardrobeRules::unreadable);
        }
        // Posted to the application object and not to the sheet, since the sheet may be gone
        // before the work ends. The call runs on the GUI thread, where widgets are destroyed, so
        // `self` cannot turn null between the test and the use. The log line is written even when
        // the sheet is gone.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, choice, path, bytes, shown, reported, unreadableBecause] {
                if (!unreadableBecause.empty()) {
                    Log::session().error("couldn't prepare a prop picture: " + unreadableBecause);
                }
                if (self) {
                    self->prepared(choice, path, bytes, shown, reported);
                }
            },
            Qt::QueuedConnection);
    });
}

// Takes the worker's result back on the GUI thread: either a problem to show and report, or bytes
// that become the new picture.
void PropsSheet::prepared(int choice, const QString& path, const QByteArray& bytes,
                          const std::optional<Sentence>& shown, const std::string& reported) {
    // A later choice replaces this one.
    if (choice != choices_) {
        // preparing_ stays true here, because the later choice is still on its way and will clear
        // it.
        return;
    }
    preparing_ = false;
    if (shown) {
        // On a failure newProp_ is not touched, so a picture chosen earlier stays in its row.
        models_.uploads.notePictureProblem(reported, std::string(WardrobeRules::problemLabel));
        problem_ = shown;
        refresh();
        return;
    }
    newProp_ = NewProp{.data = bytes,
                       .preview = QImage::fromData(bytes),
                       .name = WardrobeRules::nameOfFile(path.toStdString()),
                       .emoji = std::string(WardrobeRules::defaultEmoji)};
    rebuildWardrobe();
}

// Sends the new picture and follows it through three signals. progress_ is set from here until the
// upload is saved or fails, which is what stops a second Save from starting another one.
void PropsSheet::upload() {
    if (!newProp_ || progress_) {
        return;
    }
    problem_.reset();
    progress_ = 0;
    // A copy, because the row can be edited or dropped while the upload runs; the note on saving
    // then names the picture as it was when Save was pressed.
    const std::string name = newProp_->name;
    upload_ = WardrobeUpload::start(models_.rooms, models_.uploads, newProp_->data, name,
                                    WardrobeRules::savedEmoji(newProp_->emoji));
    connect(upload_, &WardrobeUpload::progressed, this, [this](double fraction) {
        progress_ = fraction;
        // Only this half of the sheet depends on the fraction, so the rest is not refreshed at
        // every step.
        refreshWardrobe();
    });
    connect(upload_, &WardrobeUpload::failed, this, [this](const Sentence& problem) {
        // The new picture stays, so that Save can be pressed again.
        progress_.reset();
        problem_ = problem;
        refresh();
    });
    connect(upload_, &WardrobeUpload::saved, this, [this, name](const MediaInfo& media) {
        progress_.reset();
        newProp_.reset();
        // An approved picture gives no note, which also clears one left from an earlier save.
        note_ = WardrobeRules::savedNote(media, name);
        // A full rebuild and not just a refresh, since the wardrobe may now hold the saved item.
        rebuildWardrobe();
    });
    refresh();
}

// Asks the session to remove the item and updates the worn props in slots_ straight away. The
// cells are not rebuilt here.
void PropsSheet::removeFromWardrobe(const std::string& media) {
    models_.rooms.removeProp(media);
    // At once, before the server answers with the wardrobe without it.
    PropsSheetRules::removeMedia(slots_, media);
    rebuildSlots();
}

} // namespace velmorin
