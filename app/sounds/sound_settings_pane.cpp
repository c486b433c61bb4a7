/*
 * Builds the sound preferences and carries out pack installs and removals. Choices go to the
 * static SoundBoard, which holds the current pack, the volume and the event switches, while file
 * work goes to PackageWork and comes back through callbacks. In the pane those callbacks clear the
 * sound cache and call reloadPacks, which refreshes packs_, refills the picker from it and ends in
 * showRemovable, so that list, selection and Remove button follow the same state. The constructor
 * must create the picker, the Remove button and its reason line before its closing reloadPacks,
 * which uses all three.
 */
#include "app/sounds/sound_settings_pane.hpp"

#include "app/appearance/locker_summary.hpp"
#include "app/platform/desktop_calls.hpp"
#include "app/widgets/controls/grey_reason.hpp"
#include "app/widgets/text/failure_line.hpp"

#include "app/appearance/theme.hpp"
#include "app/frame/settings_form.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/package_panels.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/appearance/package_work.hpp"
#include "clientkit/platform/user_defaults.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>

#include <variant>

namespace velmorin {
namespace {

// QSlider counts in whole numbers, so the volume is held in thousandths: 0.25 is position 250 and
// 1.0 is position 1000.
constexpr int sliderSteps = 1000;

using InstallResult = std::variant<SoundBoard::Pack, Sentence>;

// Reads, checks and writes the pack on the packages' queue, after any install or removal before it; the
// choice and the locker follow on the main thread, also when the pane that asked is gone by then.
void installOffMainThread(QObject* context, const QString& file,
                          std::function<void(const InstallResult&)> done) {
    // The first two callables capture nothing but a copy of the path, so they don't depend on the
    // pane. Whatever touches widgets belongs in `done`.
    PackageWork::runAndAdopt<InstallResult>(
        context,
        [path = file.toStdString()]() -> InstallResult {
            // Handlers are tried in order: a Problem keeps its own sentence, and other standard
            // exceptions get their wording from PackagePanels. Either way the failure becomes a
            // value, so callers tell success from failure by the variant's alternative.
            try {
                return SoundBoard::installFile(path);
            } catch (const SoundPacks::Problem& problem) {
                return problem.sentence();
            } catch (const std::exception& error) {
                return PackagePanels::problem(error);
            }
        },
        [](const InstallResult& result) {
            // After a failure the variant holds a Sentence, get_if gives null and the current
            // choice stays as it was.
            if (const auto* pack = std::get_if<SoundBoard::Pack>(&result)) {
                SoundBoard::adopt(*pack);
            }
        },
        std::move(done));
}

} // namespace

// A pack "Bells" with the author "Ada" reads "Bells by Ada"; without an author the name stands
// alone. Both come from the pack, so they go in as arguments or through Sentence::outside instead
// of being joined to the text by hand.
QString SoundSettings::label(const SoundBoard::Pack& pack) {
    return OutsideText::shownSentence(pack.author ? Sentence::of("%1 by %2", {pack.name, *pack.author})
                                                  : Sentence::outside(pack.name));
}

// A pack with a folder is an installed one. The result is false for a pack without a folder and
// also for an id that isn't in `packs`.
bool SoundSettings::removable(const std::vector<SoundBoard::Pack>& packs, const std::string& current) {
    const auto chosen = std::ranges::find(packs, current, &SoundBoard::Pack::id);
    return chosen != packs.end() && chosen->folder.has_value();
}

// A running removal is tested first, so its text stays even when the member picks another pack
// meanwhile. std::nullopt means that nothing stands in the way. The views point to string literals
// and stay valid after the return.
std::optional<std::string_view> SoundSettings::removeNotYet(const std::vector<SoundBoard::Pack>& packs,
                                                            const std::string& current, bool removing) {
    if (removing) {
        return "Removing\u2026";
    }
    if (!removable(packs, current)) {
        return "The built-in sounds can't be removed.";
    }
    return std::nullopt;
}

// The current pack is read afresh, but packs_ is as the last reloadPacks left it. Call this after
// each change to the choice, the list or removing_.
void SoundSettingsPane::showRemovable() {
    GreyReason::apply(*removeButton_, *removeNotYet_,
                      SoundSettings::removeNotYet(packs_, SoundBoard::currentPack(), removing_));
}

SoundSettingsPane::SoundSettingsPane(UserDefaults& defaults, LockerSync& locker, QWidget* parent)
    : QWidget(parent) {
    SettingsForm form(this);
    QFormLayout* rows = form.section(QStringLiteral("Sounds"), new SettingsFooter(qs(SoundSettings::footer)));

    auto* playSounds = new QCheckBox(QStringLiteral("Play sounds"));
    playSounds->setObjectName(qs(SoundSettings::playSoundsKey));
    bindFlag(playSounds, defaults, SoundSettings::playSoundsKey, true);
    connect(playSounds, &QCheckBox::toggled, this, [](bool on) { SoundBoard::enabled = on; });
    rows->addRow(playSounds);

    picker_ = new QComboBox;
    picker_->setObjectName("soundPack");
    rows->addRow(QStringLiteral("Sound pack"), picker_);
    // `activated` reports a choice by the user and not setCurrentIndex, so filling the picker
    // plays nothing. The id travels as item data because two packs may have the same label.
    // showRemovable comes after choose, since it reads the current pack.
    connect(picker_, &QComboBox::activated, this, [this](int index) {
        const std::string id = picker_->itemData(index).toString().toStdString();
        SoundBoard::choose(id);
        SoundBoard::preview(SoundEvent::imReceived, id);
        showRemovable();
    });

    auto* volume = new QSlider(Qt::Horizontal);
    volume->setObjectName("volume");
    volume->setAccessibleName(QStringLiteral("Volume"));
    volume->setRange(0, sliderSteps);
    // Adding 0.5 before the cast rounds to the nearest step: 0.7006 gives 701.1 and so 701, where
    // the cast alone would give 700. The value is set before the connection, so opening the pane
    // doesn't write the volume back.
    volume->setValue(static_cast<int>(SoundBoard::volume() * sliderSteps + 0.5));
    connect(volume, &QSlider::valueChanged, this,
            [](int value) { SoundBoard::setVolume(double(value) / sliderSteps); });
    // The volume follows the whole drag, but the sample plays once, when the handle is let go.
    connect(volume, &QSlider::sliderReleased, this, [] { SoundBoard::preview(SoundEvent::imReceived); });
    rows->addRow(QStringLiteral("Volume"), volume);

    // Four buttons do not fit one line of the pane's width: two lines of two.
    auto* buttons = new QWidget;
    auto* buttonGrid = new QGridLayout(buttons);
    buttonGrid->setContentsMargins(0, 0, 0, 0);
    installButton_ = new QPushButton(QStringLiteral("Install Sound Pack\u2026"));
    installButton_->setObjectName("installSoundPack");
    removeButton_ = new QPushButton(QStringLiteral("Remove"));
    removeButton_->setObjectName("removeSoundPack");
    auto* openFolder = new QPushButton(QStringLiteral("Open Sound Packs Folder"));
    openFolder->setObjectName("openSoundPacksFolder");
    auto* refresh = new QPushButton(QStringLiteral("Refresh"));
    refresh->setObjectName("refreshSoundPacks");
    buttonGrid->addWidget(installButton_, 0, 0);
    buttonGrid->addWidget(removeButton_, 0, 1);
    buttonGrid->addWidget(openFolder, 1, 0);
    buttonGrid->addWidget(refresh, 1, 1);
    // Column 2 is empty; its stretch takes the spare width and keeps the buttons together.
    buttonGrid->setColumnStretch(2, 1);
    rows->addRow(buttons);
    removeNotYet_ = GreyReason::line();
    rows->addRow(removeNotYet_);
    connect(installButton_, &QPushButton::clicked, this, &SoundSettingsPane::chooseFile);
    connect(removeButton_, &QPushButton::clicked, this, [this] {
        const auto chosen = std::ranges::find(packs_, SoundBoard::currentPack(), &SoundBoard::Pack::id);
        if (chosen == packs_.end()) {
            return;
        }
        // In turn with the installs, so a removal never meets a pack half moved into place.
        removing_ = true;
        showRemovable();
        // Both callables hold their own copy of the pack, because a reloadPacks during the removal
        // replaces packs_ and would leave `chosen` dangling.
        PackageWork::run<bool>(
            this, [pack = *chosen] { return SoundBoard::removeFolder(pack); },
            [this, pack = *chosen](const bool& keptPackage) {
                // Cleared before reloadPacks, whose showRemovable would otherwise still give the
                // "Removing" reason. didRemove also precedes the reload, so the list and the
                // current pack are read after SoundBoard has heard of the removal.
                removing_ = false;
                SoundBoard::didRemove(pack, keptPackage);
                SoundBoard::clearSoundCache();
                reloadPacks();
            });
    });
    connect(openFolder, &QPushButton::clicked, this, [this] {
        // mkpath creates the folder with its missing parents and leaves an existing one alone, for
        // a member who opens it before the first install.
        const QString folder = qs(SoundBoard::packsFolder().string());
        QDir().mkpath(folder);
        DesktopCalls::showFolder(folder, this);
    });
    connect(refresh, &QPushButton::clicked, this, [this] {
        // The cache goes too, so that a sound file replaced by hand under the same pack id is read
        // again.
        SoundBoard::clearSoundCache();
        reloadPacks();
    });

    problem_ = new QLabel;
    problem_->setObjectName("installProblem");
    problem_->setWordWrap(true);
    // The message may carry words from a pack or an exception; plain text keeps QLabel from
    // reading them as markup.
    problem_->setTextFormat(Qt::PlainText);
    PaletteRules::ink(*problem_, &Theme::destructive);
    problem_->hide();
    rows->addRow(problem_);
    rows->addRow(new LockerSummary(locker, false));

    QFormLayout* events = form.section(QStringLiteral("Play a sound when"));
    for (const auto& info : SoundEvents::table) {
        auto* row = new QWidget;
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* on = new QCheckBox(qs(info.label));
        on->setObjectName(qs(info.rawValue));
        // Set before `toggled` is connected, so building the row doesn't send the state back to
        // SoundBoard.
        on->setChecked(SoundBoard::isOn(info.event));
        connect(on, &QCheckBox::toggled, this,
                [event = info.event](bool value) { SoundBoard::set(event, value); });
        auto* play = new QToolButton;
        play->setObjectName(qs(info.rawValue) + QStringLiteral("Play"));
        play->setAutoRaise(true);
        play->setIcon(Symbols::icon("play.fill", QPalette::WindowText));
        play->setToolTip(QStringLiteral("Play it"));
        play->setAccessibleName(QStringLiteral("Play it"));
        // Asks for the preview without looking at the checkbox beside it, so an event can be heard
        // before it is switched on.
        connect(play, &QToolButton::clicked, this, [event = info.event] { SoundBoard::preview(event); });
        layout->addWidget(on);
        layout->addStretch(1);
        layout->addWidget(play);
        events->addRow(row);
    }
    form.addStretch();
    reloadPacks();
}

void SoundSettingsPane::reloadPacks() {
    packs_ = SoundBoard::packs();
    // Blocks the picker's signals until the method returns, so the passing selections of clear and
    // addItem reach no listener.
    const QSignalBlocker quiet(picker_);
    picker_->clear();
    for (const SoundBoard::Pack& pack : packs_) {
        picker_->addItem(SoundSettings::label(pack), qs(pack.id));
    }
    const std::string current = SoundBoard::currentPack();
    // An id that isn't listed makes findData return -1, which leaves the picker without a
    // selection; removable gives false for the same id.
    picker_->setCurrentIndex(picker_->findData(qs(current)));
    showRemovable();
}

void SoundSettingsPane::chooseFile() {
    PackagePanels::chooseFile(this, QStringLiteral("Install Sound Pack"),
                              QStringLiteral("Sound packs (*.%1 *.zip)").arg(qs(SoundPacks::fileExtension)),
                              [this](const QString& file) { install(file); });
}

// The disabled button keeps a second install from being started there, and the callback restores
// it first, whatever the outcome.
void SoundSettingsPane::install(const QString& file) {
    installButton_->setEnabled(false);
    installButton_->setText(QStringLiteral("Installing\u2026"));
    installOffMainThread(this, file, [this](const InstallResult& result) {
        installButton_->setEnabled(true);
        installButton_->setText(QStringLiteral("Install Sound Pack\u2026"));
        if (const auto* description = std::get_if<Sentence>(&result)) {
            FailureLine::show(*problem_, SoundSettings::problem(*description));
        } else {
            // An empty text replaces the failure left by an earlier attempt.
            FailureLine::show(*problem_, QString());
        }
        SoundBoard::clearSoundCache();
        reloadPacks();
    });
}

// The application object is the context because no pane need be open. Override cursors stack, so
// the one set here needs exactly one restore; the callback does that before it branches and before
// any alert.
void SoundSettingsPane::installAndSay(const QUrl& file, QWidget* window) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    installOffMainThread(
        QCoreApplication::instance(), file.toLocalFile(), [window](const InstallResult& result) {
            QApplication::restoreOverrideCursor();
            if (const auto* description = std::get_if<Sentence>(&result)) {
                PackagePanels::say(window, "soundPackInstalled",
                                   {.title = Sentence("Couldn't install that sound pack"),
                                    .text = *description,
                                    .kind = PackagePanels::Outcome::Kind::failed});
                return;
            }
            SoundBoard::clearSoundCache();
            PackagePanels::say(
                window, "soundPackInstalled",
                {.title = Sentence::of("Installed \u201C%1\u201D", {std::get<SoundBoard::Pack>(result).name}),
                 .text = "It's your sound pack now. Change it in Settings \u2192 Sounds."});
            // No pack id is passed, unlike in the picker: the new pack is already the current one.
            SoundBoard::preview(SoundEvent::imReceived);
        });
}

} // namespace velmorin
