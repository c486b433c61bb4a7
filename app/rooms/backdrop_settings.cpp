/*
 * Builds the two backdrop rows and keeps them in step with the room, a running upload and the last
 * problem. Actions do not touch the widgets' state directly: they change `progress_` or `problem_`
 * and call refresh(), which works out every row anew. A chosen file goes from the dialog to an
 * upload, whose signals come back as progress and an end. The session's room changes lead to the
 * same refresh. The scene picker is separate and only edits `scene_`.
 */
#include "app/rooms/backdrop_settings.hpp"

#include "app/appearance/theme.hpp"
#include "app/platform/desktop_calls.hpp"
#include "app/rooms/backdrop_settings_rules.hpp"
#include "app/rooms/room_backdrop.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/failure_line.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/uploads/backdrop_upload.hpp"
#include "protocol/records/rooms/backdrops.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QComboBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

constexpr QSize previewSize{192, 120};
constexpr double previewCorner = 6;
constexpr int progressWidth = 90;
// The bar counts in whole steps, so a fraction of 0.25 becomes 250 of 1000.
constexpr int progressSteps = 1000;

// Plain text keeps Qt from reading markup in whatever the label is given. The label has no parent
// until a layout takes it in.
QLabel* captionLabel(const QString& name) {
    auto* label = new QLabel;
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    TextStyles::give(*label, TextRole::caption);
    label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// Every image type this program can read, by file name.
QString imageFilter() {
    QStringList patterns;
    for (const QByteArray& format : QImageReader::supportedImageFormats()) {
        patterns << QStringLiteral("*.") + QString::fromLatin1(format);
    }
    // Gives a filter of the form "Images (*.bmp *.png)", with the patterns separated by spaces as
    // QFileDialog expects.
    return QStringLiteral("Images (%1)").arg(patterns.join(u' '));
}

} // namespace

// The form's widget becomes the parent, so this object lives no longer than the sheet.
// pictureRow() has to run before the first refresh(), which uses the widgets it creates.
BackdropSettings::BackdropSettings(Rooms& rooms, Uploads& uploads, RoomInfo room, std::string scene,
                                   QFormLayout& form, RemoteImages& cache)
    : QObject(form.parentWidget()), rooms_(rooms), uploads_(uploads), room_(std::move(room)),
      scene_(std::move(scene)), sheet_(form.parentWidget()), pickerLabel_(new QLabel),
      picker_(new QComboBox) {
    picker_->setObjectName("backdropPicker");
    for (const std::string_view name : Backdrops::all) {
        // The shown text is capitalised, while the item's data keeps the exact scene name that is
        // looked up and saved.
        picker_->addItem(qs(capitalised(name)), qs(name));
    }
    // Selected before the signal is connected, so setting up the picker does not announce a scene
    // change.
    picker_->setCurrentIndex(picker_->findData(qs(scene_)));
    connect(picker_, &QComboBox::currentIndexChanged, this, [this] {
        scene_ = picker_->currentData().toString().toStdString();
        emit sceneChanged(scene_);
    });
    pickerLabel_->setBuddy(picker_);
    form.addRow(pickerLabel_, picker_);
    form.addRow(qs(BackdropSettingsTexts::pictureLabel), pictureRow(cache));

    connect(&rooms_, &Rooms::roomsChanged, this, &BackdropSettings::refresh);
    refresh();
}

// Goes through the picker, so `scene_` and sceneChanged follow from its signal, and choosing the
// scene already selected emits nothing. The name has to be one of the picker's, as findData gives
// -1 for others and that clears the selection.
void BackdropSettings::setScene(const std::string& scene) {
    picker_->setCurrentIndex(picker_->findData(qs(scene)));
}

// Creates the widgets and sets their fixed texts; the texts that vary and what is visible are left
// to refresh(). The returned row owns them all through its layouts.
QWidget* BackdropSettings::pictureRow(RemoteImages& cache) {
    auto* row = new QWidget;
    row->setObjectName("backdropPictureRow");
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    preview_ = new RoomBackdrop(live(), nullptr, cache);
    preview_->setObjectName("backdropPreview");
    preview_->setFixedSize(previewSize);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(QPointF(), QSizeF(previewSize)), previewCorner, previewCorner);
    // A mask cuts the widget itself, whatever it paints. It is made once for the preview's size,
    // which therefore has to stay fixed.
    preview_->setMask(QRegion(corners.toFillPolygon().toPolygon()));
    column->addWidget(preview_);

    waiting_ = captionLabel("backdropWaiting");
    waiting_->setText(qs(BackdropSettingsTexts::waiting));
    column->addWidget(waiting_);

    auto* controls = new QHBoxLayout;
    chooseButton_ = new QPushButton;
    chooseButton_->setObjectName("backdropChoose");
    useBuiltInButton_ = new QPushButton(qs(BackdropSettingsTexts::useBuiltIn));
    useBuiltInButton_->setObjectName("backdropUseBuiltIn");
    progressBar_ = new QProgressBar;
    progressBar_->setObjectName("backdropProgress");
    progressBar_->setRange(0, progressSteps);
    progressBar_->setTextVisible(false);
    FaceSizes::hold(*progressBar_, {.fixedWidth = progressWidth});
    // The bar shows no text, so this name is what a screen reader has to announce.
    progressBar_->setAccessibleName(QStringLiteral("Upload progress"));
    controls->addWidget(chooseButton_);
    controls->addWidget(useBuiltInButton_);
    controls->addWidget(progressBar_);
    controls->addStretch();
    column->addLayout(controls);
    connect(chooseButton_, &QPushButton::clicked, this, &BackdropSettings::choose);
    connect(useBuiltInButton_, &QPushButton::clicked, this, &BackdropSettings::useBuiltIn);

    problemLabel_ = captionLabel("backdropProblem");
    PaletteRules::ink(*problemLabel_, &Theme::destructive);
    column->addWidget(problemLabel_);
    hint_ = captionLabel("backdropHint");
    hint_->setText(qs(BackdropSettingsTexts::hint));
    column->addWidget(hint_);
    return row;
}

// Looks the room up anew on each call, starting from the name it had when the rows were made.
// `room_` is not updated, so code that needs the present name has to ask here.
const RoomInfo& BackdropSettings::live() const {
    return liveRoom(rooms_.rooms(), rooms_.currentRoomKey(OutsideText::lowercasedKey(room_.name)), room_);
}

// Has to be called after each change of `progress_` or `problem_`, since nothing else brings the
// widgets up to date. It sets every varying part each time, so it may be called repeatedly and in
// any state.
void BackdropSettings::refresh() {
    const RoomInfo& shown = live();
    const BackdropSettingsRows rows = BackdropSettingsRows::of(shown, progress_, problem_.has_value());
    pickerLabel_->setText(qs(rows.pickerLabel));
    picker_->setToolTip(qs(rows.pickerHelp));
    preview_->setVisible(rows.showsPreview);
    // A hidden preview keeps its old room record and receives the current one when it is shown
    // again.
    if (rows.showsPreview) {
        preview_->setInfo(shown);
    }
    waiting_->setVisible(rows.showsWaiting);
    chooseButton_->setText(qs(rows.chooseButton));
    useBuiltInButton_->setVisible(rows.showsUseBuiltIn);
    chooseButton_->setEnabled(rows.controlsEnabled);
    useBuiltInButton_->setEnabled(rows.controlsEnabled);
    progressBar_->setVisible(rows.showsProgress);
    // No upload counts as 0, so the bar does not keep the end of the previous one.
    progressBar_->setValue(static_cast<int>(progress_.value_or(0) * progressSteps));
    problemLabel_->setVisible(rows.showsProblem);
    FailureLine::show(*problemLabel_, problem_, FailureLine::Visibility::kept);
    hint_->setVisible(rows.showsHint);
}

// `chooser_` empties itself when the dialog is destroyed. While the dialog exists, another click
// brings it forward instead of opening a second one.
void BackdropSettings::choose() {
    if (chooser_) {
        chooser_->raise();
        return;
    }
    chooser_ = DesktopCalls::panel(sheet_, QString(), QFileDialog::ExistingFile, imageFilter());
    chooser_->setObjectName("backdropChooser");
    connect(chooser_, &QFileDialog::fileSelected, this, &BackdropSettings::upload);
    // Returns at once; the chosen path arrives later through fileSelected, and cancelling starts
    // nothing.
    chooser_->open();
}

// Clears the previous problem first, so an old failure does not stand beside the new upload. A
// progress of 0 differs from an empty one, which means that no upload is running.
void BackdropSettings::upload(const QString& path) {
    problem_.reset();
    // Preparing a large photograph takes a moment; the row shows it as the start of the upload.
    progress_ = 0;
    refresh();
    // The upload belongs to the session: it goes on, and sets the backdrop, after these rows close.
    BackdropUpload* upload = BackdropUpload::start(rooms_, uploads_, path, OutsideText::bytes(live().name));
    // With `this` as context, Qt drops both connections when this object is destroyed, so an
    // upload that outlives the rows cannot call into them.
    connect(upload, &BackdropUpload::progressed, this, [this](double fraction) {
        progress_ = fraction;
        refresh();
    });
    // Resetting the progress ends the upload state after success and failure alike. An empty
    // problem means success and leaves no failure to show.
    connect(upload, &BackdropUpload::ended, this, [this](const std::optional<Sentence>& problem) {
        progress_.reset();
        problem_ = problem;
        refresh();
    });
}

void BackdropSettings::useBuiltIn() {
    problem_.reset();
    refresh();
    // The answer comes through a plain callback, which Qt does not disconnect as it does a signal.
    // The guarded pointer becomes null if the rows are gone by then.
    QPointer<BackdropSettings> guard(this);
    rooms_.setBackdrop(std::nullopt, OutsideText::bytes(live().name),
                       [guard](const std::optional<Sentence>& refusal) {
                           if (guard) {
                               // An empty refusal clears the problem, so success and failure take
                               // the same path.
                               guard->problem_ = refusal;
                               guard->refresh();
                           }
                       });
}

} // namespace velmorin
