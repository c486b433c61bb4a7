/*
 * Builds a popup with two stacked faces, one for choosing an emoji or a picture and one for
 * cropping, and carries a picked picture through to the account. refresh() redraws the panel from
 * the account, the server's capabilities and three members, uploading_, problem_ and cropping_, so
 * a change to one of these is followed by a call to it. A picture goes from choosePicture() to
 * pictureChosen(), by way of the crop face if it doesn't fit as it is, then through upload() and
 * startUpload(). Decoding and preparing run on the global thread pool; results come back as calls
 * queued on the application, which first check that the panel still exists.
 */
#include "app/buddylist/avatar_picker.hpp"

#include "app/platform/desktop_calls.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/sizes/face_sizes.hpp"

#include "app/account/icon_crop_view.hpp"
#include "app/appearance/theme.hpp"
#include "app/buddylist/avatar_choices.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/busy_spinner.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/pictures/avatar_icon.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/pictures/backdrop_image.hpp"
#include "clientkit/pictures/picture_source.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/uploads.hpp"
#include "protocol/wire/capability.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedLayout>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace velmorin {
namespace {

QLabel* headline(const QString& text) {
    auto* label = new QLabel(text);
    TextStyles::give(*label, TextRole::headline);
    return label;
}

} // namespace

// The order of the two faces matters: refresh() shows index 0 for choosing and index 1 for
// cropping. It also writes to widgets that makeChoiceFace() creates, so its first call has to come
// after them.
AvatarPicker::AvatarPicker(Models models, QWidget* parent)
    : QFrame(parent, Qt::Popup), models_(std::move(models)), faces_(new QStackedLayout(this)) {
    setObjectName("avatarPicker");
    setFrameShape(QFrame::StyledPanel);
    faces_->addWidget(makeChoiceFace());
    faces_->addWidget(makeCropFace());
    connect(&models_.account, &Account::myAvatarChanged, this, &AvatarPicker::refresh);
    connect(&models_.account, &Account::myIconChanged, this, &AvatarPicker::refresh);
    models_.server.watch(this, [this] { refresh(); });
    refresh();
}

QWidget* AvatarPicker::makeChoiceFace() {
    auto* face = new QWidget;
    // The width of 290 less the side margins of 14 each leaves 262, the width at which refresh()
    // measures the wrapped lines. The numbers have to change together.
    FaceSizes::hold(*face, {.fixedWidth = 290});
    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(14, 14, 14, 14);
    column->setSpacing(8);
    column->addWidget(headline(QStringLiteral("Your emoji")));
    auto* grid = new QGridLayout;
    grid->setSpacing(4);
    for (std::size_t i = 0; i < AvatarChoices::grid.size(); ++i) {
        const std::string emoji(AvatarChoices::grid[i]);
        auto* cell = new QPushButton(qs(emoji));
        cell->setObjectName(QStringLiteral("emoji%1").arg(i));
        cell->setAccessibleName(qs(emoji));
        cell->setFlat(true);
        LeastSize::picture(*cell, {30, 30});
        QFont font = cell->font();
        font.setPixelSize(22);
        cell->setFont(font);
        // The emoji is captured by value, since the loop's string is gone by the time a cell is
        // clicked.
        connect(cell, &QPushButton::clicked, this, [this, emoji] { useEmoji(emoji); });
        // Eight cells to a row: i = 10 lands in row 1, column 2, and the 32 entries fill four
        // rows.
        grid->addWidget(cell, static_cast<int>(i / 8), static_cast<int>(i % 8));
        cells_.push_back(cell);
    }
    column->addLayout(grid);
    auto* typed = new QHBoxLayout;
    custom_ = new QLineEdit;
    custom_->setObjectName("customEmoji");
    custom_->setPlaceholderText(QStringLiteral("Or type any emoji"));
    use_ = new QPushButton(QStringLiteral("Use"));
    use_->setObjectName("useEmoji");
    // Shared by the button and the Return key. Return doesn't pass through the button, so greying
    // that out isn't enough: an empty field is caught here, where typedEmoji() gives nothing.
    const auto useTyped = [this] {
        if (auto emoji = AvatarChoices::typedEmoji(custom_->text().toStdString())) {
            useEmoji(*emoji);
        }
    };
    connect(use_, &QPushButton::clicked, this, useTyped);
    connect(custom_, &QLineEdit::returnPressed, this, useTyped);
    useNotYet_ = GreyReason::line();
    useNotYet_->setObjectName("useNotYet");
    const auto showUsable = [this] {
        GreyReason::apply(*use_, *useNotYet_, AvatarChoices::useNotYet(custom_->text().toStdString()));
    };
    connect(custom_, &QLineEdit::textChanged, this, showUsable);
    typed->addWidget(custom_, 1);
    typed->addWidget(use_);
    column->addLayout(typed);
    column->addWidget(useNotYet_);
    // textChanged hasn't fired for the field's initial empty text, so the button's first state is
    // set by hand.
    showUsable();

    // Everything about the icon hangs under one widget, so refresh() can hide it whole when the
    // server doesn't support icons.
    iconSection_ = new QWidget;
    auto* icon = new QVBoxLayout(iconSection_);
    icon->setContentsMargins(0, 0, 0, 0);
    icon->setSpacing(8);
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    icon->addWidget(divider);
    icon->addWidget(headline(QStringLiteral("Buddy icon")));
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    currentIcon_ = new AvatarIcon(Avatar{});
    currentIcon_->setObjectName("currentIcon");
    buttons->addWidget(currentIcon_);
    pictureButton_ = new QPushButton;
    pictureButton_->setObjectName("choosePicture");
    connect(pictureButton_, &QPushButton::clicked, this, &AvatarPicker::choosePicture);
    buttons->addWidget(pictureButton_);
    remove_ = new QPushButton(QStringLiteral("Remove"));
    remove_->setObjectName("removeIcon");
    // Unlike picking an emoji, removing the icon leaves the panel open.
    connect(remove_, &QPushButton::clicked, this, [this] { models_.account.setIcon(std::nullopt); });
    buttons->addWidget(remove_);
    spinner_ = new BusySpinner(14);
    buttons->addWidget(spinner_);
    buttons->addStretch();
    icon->addLayout(buttons);
    note_ = new QLabel;
    note_->setObjectName("iconNote");
    note_->setWordWrap(true);
    TextStyles::give(*note_, TextRole::caption);
    note_->setForegroundRole(QPalette::PlaceholderText);
    icon->addWidget(note_);
    problemLine_ = new QLabel;
    problemLine_->setObjectName("iconProblem");
    problemLine_->setWordWrap(true);
    TextStyles::give(*problemLine_, TextRole::caption);
    PaletteRules::ink(*problemLine_, &Theme::destructive);
    icon->addWidget(problemLine_);
    column->addWidget(iconSection_);
    return face;
}

QWidget* AvatarPicker::makeCropFace() {
    auto* face = new QWidget;
    auto* column = new QVBoxLayout(face);
    column->setContentsMargins(12, 12, 12, 12);
    cropView_ = new IconCropView(240);
    column->addWidget(cropView_);
    // Dropping cropping_ is what leaves the crop face: refresh() picks the face by whether it
    // holds a value.
    connect(cropView_, &IconCropView::cancelled, this, [this] {
        cropping_.reset();
        refresh();
    });
    connect(cropView_, &IconCropView::used, this, [this](const QRectF& crop) {
        if (!cropping_) {
            return;
        }
        // Copied out before the reset destroys it. The closure handed to upload() runs on a pool
        // thread, so it carries its own path and crop and doesn't reach into the panel.
        const QString path = cropping_->path;
        cropping_.reset();
        refresh();
        // Every frame of an animated picture is cropped the same.
        upload([path, crop] { return BackdropImage::prepareIcon(PictureSource::file(path), crop); });
    });
    return face;
}

// Sets every changing part from the current state rather than from what changed, so it can be
// called at any time and repeatedly. Model signals and the panel's own steps both end here.
void AvatarPicker::refresh() {
    faces_->setCurrentIndex(cropping_ ? 1 : 0);
    // The popover is as big as the face it shows: a hidden one (the taller crop) adds no empty band.
    for (int face = 0; face < faces_->count(); ++face) {
        const auto policy = face == faces_->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        faces_->widget(face)->setSizePolicy(policy, policy);
    }
    for (QPushButton* cell : cells_) {
        // The member's emoji is matched by the cell's text, so one that was typed in and isn't in
        // the grid leaves no cell marked as current.
        const bool current = cell->text().toStdString() == models_.account.myAvatar();
        cell->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        // Every face on its tile, the current one tinted with the accent, light or dark.
        EmojiPicture::tiled(*cell, current ? EmojiPicture::Tile::chosen : EmojiPicture::Tile::plain);
        cell->setProperty("current", current);
    }
    iconSection_->setVisible(models_.server.supports(Capability::icons));
    const auto& icon = models_.account.myIcon();
    // The preview depends on the icon's URL, while the Remove button below depends on the icon
    // record itself; the two are asked separately.
    currentIcon_->setVisible(models_.account.myIconURL().has_value());
    QFont emoji = font();
    emoji.setPixelSize(30);
    currentIcon_->setAvatar(Avatar{models_.account.myAvatar(), models_.account.myIconURL(), 40, emoji});
    pictureButton_->setText(qs(AvatarChoices::pictureButtonTitle(icon)));
    // Both buttons are disabled while an upload runs, so that a second picture or a removal can't
    // be started from here in the middle of it.
    pictureButton_->setEnabled(!uploading_);
    remove_->setVisible(icon.has_value());
    remove_->setEnabled(!uploading_);
    spinner_->setVisible(uploading_);
    note_->setText(qs(AvatarChoices::iconNote(icon)));
    FailureLine::show(*problemLine_, problem_.value_or(QString()));
    // Wrapped lines take the height they need at the panel's fixed width; an empty one none (Qt
    // answers -1 for it).
    for (QLabel* label : {note_, problemLine_}) {
        // 290 - 28 is the face's width less its two margins of 14. The max() turns the -1 into 0,
        // should a label with text answer that.
        label->setMinimumHeight(label->text().isEmpty() ? 0 : std::max(0, label->heightForWidth(290 - 28)));
    }
    // Comes last, since the face, the visible parts and the label heights set above all go into
    // the panel's size.
    adjustSize();
}

void AvatarPicker::useEmoji(const std::string& emoji) {
    models_.account.setAvatar(emoji);
    close();
}

void AvatarPicker::choosePicture() {
    // A popup closes as soon as another window comes up, and would take a chooser of its own along:
    // the panel steps aside, the chooser hangs off the window the panel came from, and the panel
    // comes back with the picture (or goes, when none was chosen).
    QWidget* host = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
    auto* dialog = DesktopCalls::panel(
        host, QStringLiteral("Choose a picture for your buddy icon"), QFileDialog::ExistingFile,
        QStringLiteral("Pictures (*.png *.jpg *.jpeg *.gif *.webp *.heic *.heif *.bmp *.tif *.tiff)"));
    dialog->setObjectName("pictureDialog");
    // A close while the chooser is up must not delete the panel: the handlers below have it as
    // their context and would go with it, losing the choice. The flag is put back in the finished
    // handler, before the close() there, so that a cancelled choice still deletes a panel that was
    // set to do so.
    const bool deletesOnClose = testAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_DeleteOnClose, false);
    hide();
    // Shared by the two handlers, which outlive this function because open() returns at once. A
    // string still empty when the dialog finishes means that no file was chosen.
    auto chosen = std::make_shared<QString>();
    connect(dialog, &QFileDialog::fileSelected, this, [chosen](const QString& path) { *chosen = path; });
    connect(dialog, &QDialog::finished, this, [this, deletesOnClose, chosen] {
        setAttribute(Qt::WA_DeleteOnClose, deletesOnClose);
        if (chosen->isEmpty()) {
            close();
            return;
        }
        // Once the chooser is gone and its window has the keys back: a popup shown before that closes
        // again as the window is activated.
        auto* waiting = new QTimer(this);
        waiting->setInterval(50);
        // Each tick waits until the host window is active, but not forever: ticks 1 to 19 return,
        // and at tick 20 the test 20 < 20 fails, so the panel shows after about a second (20 × 50
        // ms) anyway. With no host window it shows at the first tick. The count lives in the
        // lambda, hence mutable.
        connect(waiting, &QTimer::timeout, this, [this, waiting, chosen, tries = 0]() mutable {
            const QWidget* host = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
            if (host != nullptr && !host->isActiveWindow() && ++tries < 20) {
                return;
            }
            // The timer can't be deleted outright while its own lambda runs, so that is left to
            // the event loop. Stopping it keeps further ticks from showing the panel again until
            // then.
            waiting->deleteLater();
            waiting->stop();
            show();
            pictureChosen(*chosen);
        });
        waiting->start();
    });
    dialog->open();
}

// Decides what becomes of a file: one that fits as an icon is uploaded as it is, another that can
// be decoded goes to the crop face, and one that can't is reported as a problem. An empty path or
// an upload under way makes it return without effect.
void AvatarPicker::pictureChosen(const QString& path) {
    if (path.isEmpty() || uploading_) {
        return;
    }
    problem_.reset();
    refresh();
    // Decoding a large photograph takes a while: the decision is made off the main thread.
    QPointer<AvatarPicker> self(this);
    // The worker only carries self along and doesn't look through it, since the panel belongs to
    // the main thread and may be destroyed in the meantime.
    QThreadPool::globalInstance()->start([self, path] {
        const PictureSource source = PictureSource::file(path);
        const bool fits = BackdropImage::fitsAsIcon(source);
        std::optional<QImage> frame;
        bool animated = false;
        // A frame is decoded only when cropping is needed. It stays empty if the picture can't be
        // read, which is how the main thread tells the last two cases apart.
        if (!fits) {
            frame = BackdropImage::oriented(source, 0);
            if (auto opened = source.open()) {
                animated = opened->imageCount() > 1;
            }
        }
        // Queued on the application rather than on the panel, which may be gone by now; self is
        // tested once the call is back on the main thread.
        QMetaObject::invokeMethod(
            qApp,
            [self, path, fits, frame, animated] {
                if (!self) {
                    return;
                }
                if (fits) {
                    self->upload([path] { return BackdropImage::prepareProp(PictureSource::file(path)); });
                } else if (frame) {
                    // The path is kept beside the decoded frame because the crop is applied later
                    // to the file itself, not to this frame.
                    self->cropping_ = Cropping{path, *frame, animated};
                    self->cropView_->setPicture(*frame, animated);
                    self->refresh();
                } else {
                    // The operators hear of the problem without the member's file name; the member sees it
                    // named.
                    const PictureProblem problem(PictureProblem::Kind::unreadable);
                    self->models_.uploads.notePictureProblem(
                        std::string(PictureProblem::description(problem.kind())), "Icon");
                    self->problem_ = OutsideText::shownSentence(message(problem, path.toStdString()));
                    self->refresh();
                }
            },
            Qt::QueuedConnection);
    });
}

// Runs prepare on a pool thread, so the function passed in must not touch widgets. uploading_ is
// set before the work starts and stays set until the callback in startUpload() clears it, so the
// buttons are disabled during the preparation too.
void AvatarPicker::upload(std::function<QByteArray()> prepare) {
    uploading_ = true;
    refresh();
    QPointer<AvatarPicker> self(this);
    QThreadPool::globalInstance()->start([self, prepare = std::move(prepare)] {
        QByteArray bytes;
        std::exception_ptr failure;
        // An exception must not leave a thread pool task, so it is kept and taken to the main
        // thread with the still empty bytes.
        try {
            bytes = prepare();
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(
            qApp,
            [self, bytes, failure] {
                if (self) {
                    self->startUpload(bytes, failure);
                }
            },
            Qt::QueuedConnection);
    });
}

// Takes over on the main thread once the preparation has ended, whether it worked or not, so that
// both outcomes end in the one callback below.
void AvatarPicker::startUpload(QByteArray bytes, std::exception_ptr failure) {
    QPointer<AvatarPicker> self(this);
    models_.account.useIcon(
        [bytes, failure]() -> crypto::Bytes {
            // Rethrowing inside the function given to useIcon() makes a failed preparation appear
            // there as a failure, instead of as a picture of no bytes.
            if (failure) {
                std::rethrow_exception(failure);
            }
            return crypto::Bytes(bytes.begin(), bytes.end());
        },
        [self](const std::optional<Sentence>& error) {
            if (!self) {
                return;
            }
            // Cleared for success and refusal alike; otherwise the buttons would stay disabled and
            // pictureChosen() would turn down further files.
            self->uploading_ = false;
            // Each outside piece of the refusal isolated, so the line shows it as the sentence reads.
            self->problem_ = error ? std::optional(OutsideText::shownSentence(*error)) : std::nullopt;
            self->refresh();
        });
}

} // namespace velmorin
