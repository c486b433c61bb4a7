/*
 * Shows the default look and the installed skins as tiles, and carries out choosing, installing
 * and removing them. A click writes the choice to the store; the store's signals lead back through
 * followInstalled or refresh, which mark the tile of the skin that is loaded. skins_ and tiles_
 * are rebuilt together in reloadSkins, so refresh can match them by position. Installs and
 * removals do their file work through PackageWork and finish on the main thread, where the tiles
 * are listed again. SkinPickerRules holds the decisions as functions of their arguments, without
 * touching a widget.
 */
#include "app/appearance/skin_picker.hpp"

#include "app/appearance/colorway_swatch.hpp"
#include "app/appearance/theme.hpp"
#include "app/appearance/tile_grid.hpp"
#include "app/frame/settings_form.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/sheets/package_panels.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/outside_text_items.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/appearance/appearance_store.hpp"
#include "clientkit/appearance/loaded_skin.hpp"
#include "clientkit/appearance/package_folder.hpp"
#include "clientkit/appearance/package_work.hpp"
#include "clientkit/sounds/sound_board.hpp"
#include "protocol/packages/skins/skins.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// What an installed skin shows on its tile, when it has a preview that reads and decodes.
QImage previewOf(const SkinStore::Installed& skin) {
    const auto file = skin.preview();
    if (!file) {
        return {};
    }
    const auto bytes = PackageFolders::readIfAny(*file);
    // The bytes must pass imageInfo before Qt decodes them. No preview file, unreadable bytes, a
    // refused picture and a failed decode all end as a null image, which the tile answers with a
    // swatch.
    if (!bytes || !Skins::imageInfo(*bytes)) {
        return {};
    }
    QImage picture;
    picture.loadFromData(bytes->data(), static_cast<int>(bytes->size()));
    return picture;
}

} // namespace

// One tile: the skin's preview (or a swatch) in an 80 × 54 frame with rounded corners, a ring that
// reaches 3 points beyond it when chosen, and the name on one line below.
class SkinTile : public QAbstractButton {
public:
    // Room for the ring: it is drawn 3 points outside the frame with a pen 2 wide, whose outer
    // half adds 1 more, so it ends exactly 4 points out. A wider pen or a larger offset needs a
    // larger margin, or the widget's edge cuts it.
    static constexpr double margin = 4;
    static constexpr double nameGap = 6;

    explicit SkinTile(std::optional<SkinStore::Installed> skin, QWidget* parent = nullptr)
        : QAbstractButton(parent), skin_(std::move(skin)) {
        setObjectName(skin_ ? QStringLiteral("skin:") + qs(skin_->id) : QStringLiteral("skin:none"));
        name_ = skin_ ? OutsideText::cutLine(skin_->name) : qs(SkinPickerRules::noneName);
        setAccessibleName(name_);
        setToolTip(skin_ ? OutsideText::shownSentence(SkinPickerRules::help(*skin_))
                         : qs(SkinPickerRules::ownLook));
        setCheckable(true);
        TextStyles::give(*this, TextRole::caption);
        setCursor(Qt::PointingHandCursor);
        // Read and decoded once here, so painting does no file work; a replaced preview shows when
        // reloadSkins makes new tiles.
        if (skin_) {
            preview_ = previewOf(*skin_);
        }
    }

    const std::optional<SkinStore::Installed>& skin() const { return skin_; }
    bool hasPreview() const { return !preview_.isNull(); }

    void present(bool chosen, const Palette& swatch) {
        // setChecked doesn't pass through nextCheckState, so this is the way a tile becomes
        // chosen. The explicit update is needed because an unchanged check state repaints nothing,
        // while the swatch may have changed.
        setChecked(chosen);
        swatch_ = swatch;
        update();
    }

    QSize sizeHint() const override {
        const int width = static_cast<int>(ColorwaySwatch::width + 2 * margin);
        // Margin, frame and gap, then one line of text: with a frame 54 high that is 4 + 54 + 6 =
        // 64, plus the font's height and 2 spare.
        const int height =
            static_cast<int>(margin + ColorwaySwatch::height + nameGap) + fontMetrics().height() + 2;
        return {width, height};
    }

protected:
    // Chosen follows the loaded skin, never the click itself.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF frame((width() - ColorwaySwatch::width) / 2, margin, ColorwaySwatch::width,
                           ColorwaySwatch::height);
        if (hasPreview()) {
            // Saved so that the rounded clip and the smoothing hint end with the picture; the ring
            // lies outside the frame and would be clipped away.
            painter.save();
            QPainterPath clip;
            clip.addRoundedRect(frame, 6, 6);
            painter.setClipPath(clip);
            // Filling the frame with the proportions kept, pixels drawn hard.
            painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
            // The larger of the two ratios covers the frame, and the clip cuts the rest. A 160 ×
            // 54 preview in an 80 × 54 frame gives max(0.5, 1) = 1, so it is drawn 160 wide and
            // loses 40 on each side.
            const double scale =
                std::max(frame.width() / preview_.width(), frame.height() / preview_.height());
            const QSizeF drawn(preview_.width() * scale, preview_.height() * scale);
            painter.drawImage(QRectF(frame.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn),
                              preview_);
            painter.restore();
        } else {
            ColorwaySwatch{swatch_}.paint(painter, frame.topLeft());
        }
        if (isChecked()) {
            // The chosen one; the keyboard's place is the style's ring.
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            painter.setBrush(Qt::NoBrush);
            painter.drawRoundedRect(frame.adjusted(-3, -3, 3, 3), 8, 8);
        }
        painter.setPen(palette().color(QPalette::WindowText));
        const QRectF line(0, frame.bottom() + nameGap, width(), fontMetrics().height());
        // The skin's name in its own shape, as its Remove button reads it: a right-to-left name reads
        // and ends (its ellipsis) on its own side.
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop,
                         OutsideTextItems::fitted(name_, fontMetrics(), width()));
    }

private:
    // Empty for the default tile.
    std::optional<SkinStore::Installed> skin_;
    // Drawn as it is; a button's own text would take "&" as a shortcut mark.
    QString name_;
    QImage preview_;
    Palette swatch_;
};

std::vector<SkinPickerRules::Tile> SkinPickerRules::tiles(const std::vector<SkinStore::Installed>& skins,
                                                          const std::optional<std::string>& loaded) {
    // The default tile comes first, and refresh relies on this order staying the same from call to
    // call.
    std::vector<Tile> tiles{{.skin = std::nullopt, .chosen = !loaded.has_value()}};
    for (const auto& skin : skins) {
        // An empty `loaded` equals no id, so exactly the default tile is chosen then. With "b"
        // loaded from "a" and "b", the flags are false, false, true. A loaded id that isn't listed
        // leaves every tile unchosen.
        tiles.push_back({.skin = skin, .chosen = loaded == skin.id});
    }
    return tiles;
}

std::optional<SkinStore::Installed> SkinPickerRules::removable(const std::vector<SkinStore::Installed>& skins,
                                                               const std::optional<std::string>& loaded) {
    // With no skin loaded the comparison fails for each entry, so there is nothing to remove. The
    // result is a copy and outlives a later reload of the list.
    const auto found = std::ranges::find_if(skins, [&](const auto& skin) { return loaded == skin.id; });
    return found == skins.end() ? std::nullopt : std::optional(*found);
}

bool SkinPickerRules::notOnThisDevice(const Appearance& appearance, bool skinLoaded) {
    // No stored choice means the default look was wanted, so that case is not reported as missing.
    return appearance.skin.has_value() && !skinLoaded;
}

Sentence SkinPickerRules::help(const SkinStore::Installed& skin) {
    return skin.author ? Sentence::of("%1 by %2", {skin.name, *skin.author})
                       : Sentence::of("%1", {skin.name});
}

Sentence SkinPickerRules::installed(const OutsideWords& name) {
    return Sentence::of("Installed \u201C%1\u201D.", {name});
}

// The reason is the installer's own sentence.
Sentence SkinPickerRules::failed(const Sentence& reason) {
    return "Couldn't install it. " + reason;
}

Sentence SkinPickerRules::removeTitle(const OutsideWords& name) {
    return Sentence::of("Remove \u201C%1\u201D", {name});
}

std::optional<SkinPickerRules::Note> SkinPickerRules::kept(const std::optional<Note>& note,
                                                           const std::optional<std::string>& loaded) {
    // Two empty choices are equal too: a failed install noted under the default look stays until
    // some skin is loaded.
    return note && note->choice == loaded ? note : std::nullopt;
}

Palette SkinPickerRules::swatch(TileKind kind, const Appearance& appearance, const Colorway& effective,
                                bool isDark) {
    switch (kind) {
    case TileKind::none:
        // Worked out from the appearance alone, so the default tile keeps showing the member's
        // colorway while a loaded skin puts another one in effect.
        return appearance.resolvedColorway().palette(isDark);
    case TileKind::skin:
        return effective.palette(isDark);
    }
    return effective.palette(isDark);
}

void installSkinFile(QObject* context, const QString& file,
                     std::function<void(const SkinInstallResult&)> done) {
    using Outcome = std::variant<SkinStore::Installation, Sentence>;
    // The folders are fixed here, on the main thread, before the work is queued.
    PackageWork::runAndAdopt<Outcome>(
        context,
        [path = file.toStdString(), skins = SkinStore::folder(),
         packs = SoundBoard::packsFolder()]() -> Outcome {
            // Everything caught here becomes the Sentence side of the outcome. The two Problem
            // types carry their own sentence and are tried first; other exceptions are worded by
            // PackagePanels.
            try {
                return SkinStore::installFile(path, skins, packs);
            } catch (const Skins::Problem& problem) {
                return problem.sentence();
            } catch (const SoundPacks::Problem& problem) {
                return problem.sentence();
            } catch (const std::exception& error) {
                return PackagePanels::problem(error);
            }
        },
        [](const Outcome& outcome) {
            // Adopting is a step apart from `done`, so an installed skin is put to use even when
            // the context that asked for it has gone. A failed install changes nothing here.
            if (const auto* installation = std::get_if<SkinStore::Installation>(&outcome)) {
                SkinStore::adopt(*installation);
                if (installation->soundPack) {
                    // A pack of the same id may have been replaced: its sounds are read afresh.
                    SoundBoard::clearSoundCache();
                }
            }
        },
        [done](const Outcome& outcome) {
            if (const auto* installation = std::get_if<SkinStore::Installation>(&outcome)) {
                done(installation->skin);
            } else {
                done(std::get<Sentence>(outcome));
            }
        });
}

SkinPicker::SkinPicker(AppearanceStore& store, QWidget* lockerSummary, QWidget* parent)
    : QWidget(parent), store_(store), grid_(new QWidget) {
    setObjectName("skinPicker");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    grid_->setObjectName("skinTiles");
    new TileGridLayout(grid_);
    column->addWidget(grid_);

    auto* buttons = new QHBoxLayout;
    installButton_ = new QPushButton(QStringLiteral("Install Skin\u2026"));
    installButton_->setObjectName("installSkin");
    removeButton_ = new QPushButton;
    removeButton_->setObjectName("removeSkin");
    PaletteRules::role(*removeButton_, QPalette::ButtonText, &Theme::destructive);
    buttons->addWidget(installButton_);
    buttons->addWidget(removeButton_);
    buttons->addStretch(1);
    column->addLayout(buttons);
    connect(installButton_, &QPushButton::clicked, this, &SkinPicker::chooseFile);
    connect(removeButton_, &QPushButton::clicked, this, &SkinPicker::removeLoaded);

    notHere_ = new SettingsFooter(qs(SkinPickerRules::notHere));
    notHere_->setObjectName("skinNotHere");
    column->addWidget(notHere_);
    note_ = new SettingsFooter(QString());
    note_->setObjectName("skinNote");
    note_->hide();
    column->addWidget(note_);
    // Adding it to the column makes the picker its parent, and so its owner.
    if (lockerSummary != nullptr) {
        column->addWidget(lockerSummary);
    }
    column->addWidget(new SettingsFooter(qs(SkinPickerRules::footer)));

    connect(&store_, &AppearanceStore::skinChanged, this, &SkinPicker::followInstalled);
    connect(&store_, &AppearanceStore::appearanceChanged, this, &SkinPicker::refresh);
    connect(&store_, &AppearanceStore::systemDarkChanged, this, &SkinPicker::refresh);
    // Last, because it ends in refresh, which writes to the tiles, the Remove button and both
    // footers; all of them must exist by now.
    reloadSkins();
}

void SkinPicker::reloadSkins() {
    skins_ = SkinStore::installed(SkinStore::folder());
    // The old tiles disappear at once but are deleted from the event loop, so a reload that comes
    // during a tile's own click doesn't destroy that tile while it is still emitting.
    for (SkinTile* tile : tiles_) {
        tile->hide();
        tile->deleteLater();
    }
    tiles_.clear();
    // Just the order and the skins matter here; the chosen flags are filled in by the refresh at
    // the end.
    const auto rules = SkinPickerRules::tiles(skins_, std::nullopt);
    for (const auto& entry : rules) {
        auto* tile = new SkinTile(entry.skin, grid_);
        grid_->layout()->addWidget(tile);
        connect(tile, &SkinTile::clicked, this,
                [this, id = entry.skin ? std::optional(entry.skin->id) : std::nullopt] {
                    store_.update([&id](Appearance& appearance) { appearance.skin = id; });
                });
        tiles_.push_back(tile);
    }
    refresh();
}

void SkinPicker::followInstalled() {
    // A skin installed from the desktop (or by another window) while the pane is open is worn at once:
    // its tile, and its Remove, come with the new skin. The tiles stay as they are when no skin came or went.
    const auto ids = [](const std::vector<SkinStore::Installed>& skins) {
        std::vector<std::string> found;
        for (const SkinStore::Installed& skin : skins) {
            found.push_back(skin.id);
        }
        return found;
    };
    // Ids are compared in their listed order, so a changed order also rebuilds the tiles. A skin
    // installed again under its own id counts as unchanged here; install reloads without this
    // test.
    if (ids(SkinStore::installed(SkinStore::folder())) != ids(skins_)) {
        reloadSkins();
    } else {
        refresh();
    }
}

void SkinPicker::refresh() {
    const auto& loaded = store_.skin();
    // The id of the skin in use, not of the stored choice: the two differ when the chosen skin
    // couldn't be loaded.
    const std::optional<std::string> loadedID = loaded ? std::optional(loaded->manifest().id) : std::nullopt;
    const auto rules = SkinPickerRules::tiles(skins_, loadedID);
    const Appearance& appearance = store_.appearance();
    const Colorway effective = store_.colorway();
    // Tile i belongs to rule i because both come from skins_ through the same function. The double
    // bound keeps the loop inside both lists.
    for (std::size_t i = 0; i < tiles_.size() && i < rules.size(); ++i) {
        const auto kind = rules[i].skin ? SkinPickerRules::TileKind::skin : SkinPickerRules::TileKind::none;
        tiles_[i]->present(rules[i].chosen,
                           SkinPickerRules::swatch(kind, appearance, effective, store_.isDark()));
    }
    if (const auto skin = SkinPickerRules::removable(skins_, loadedID)) {
        // The title is fitted to the width first and its "&" doubled afterwards: a button draws
        // "&&" as a single "&", so doubling earlier would count characters that don't show.
        const Sentence title = SkinPickerRules::removeTitle(skin->name);
        // A long name would widen the pane: the button shows what fits, its name cut, the tooltip the rest.
        removeButton_->setText(
            OutsideTextItems::fittedSentence(title, removeButton_->fontMetrics(), 260).replace('&', "&&"));
        removeButton_->setToolTip(OutsideText::shownSentence(title));
        removeButton_->show();
    } else {
        removeButton_->hide();
    }
    notHere_->setVisible(SkinPickerRules::notOnThisDevice(appearance, loaded != nullptr));
    // The result is stored back through setNote, so a note dropped once can't return when its skin
    // is chosen again.
    setNote(SkinPickerRules::kept(shownNote_, loadedID));
}

void SkinPicker::setNote(const std::optional<SkinPickerRules::Note>& note) {
    // Kept beside the label because refresh needs the choice the words belong to, which the label
    // can't tell.
    shownNote_ = note;
    PlainByDefault::setMixedText(*note_, note ? note->words : Sentence());
    note_->setVisible(note.has_value());
}

void SkinPicker::chooseFile() {
    PackagePanels::chooseFile(this, QStringLiteral("Install Skin"),
                              QStringLiteral("Skins (*.%1 *.zip)").arg(qs(Skins::fileExtension)),
                              [this](const QString& file) { install(file); });
}

void SkinPicker::install(const QString& file) {
    // One install at a time from this button: it stays disabled until the result arrives, and the
    // callback restores it before looking at whether the install worked.
    installButton_->setEnabled(false);
    installButton_->setText(QStringLiteral("Installing\u2026"));
    installSkinFile(this, file, [this](const SkinInstallResult& result) {
        installButton_->setEnabled(true);
        installButton_->setText(QStringLiteral("Install Skin\u2026"));
        if (const auto* skin = std::get_if<SkinStore::Installed>(&result)) {
            setNote(
                SkinPickerRules::Note{.words = SkinPickerRules::installed(skin->name), .choice = skin->id});
        } else {
            // A failure changes no choice, so the note is tied to whatever is loaded now, or to
            // nothing under the default look.
            const auto& loaded = store_.skin();
            setNote(SkinPickerRules::Note{.words = SkinPickerRules::failed(std::get<Sentence>(result)),
                                          .choice =
                                              loaded ? std::optional(loaded->manifest().id) : std::nullopt});
        }
        // After setNote, because the refresh inside passes the new note through kept: a success
        // note stays if the installed skin is the loaded one by then.
        reloadSkins();
    });
}

void SkinPicker::removeLoaded() {
    const auto& loaded = store_.skin();
    const auto skin =
        SkinPickerRules::removable(skins_, loaded ? std::optional(loaded->manifest().id) : std::nullopt);
    // The button belongs to the last refresh; the loaded skin may have changed or left the list
    // since.
    if (!skin) {
        return;
    }
    // Keeps a second click from queueing another removal of the same folder.
    removeButton_->setEnabled(false);
    // In turn with the installs, so a removal never meets a skin half moved into place; the rest
    // happens also when the picker is gone by then.
    QPointer<SkinPicker> self(this);
    QPointer<AppearanceStore> store(&store_);
    PackageWork::run<bool>(
        QCoreApplication::instance(),
        [skin = *skin] {
            SkinStore::removeFolder(skin);
            return true;
        },
        [self, store, skin = *skin](const bool&) {
            SkinStore::didRemove(skin);
            // The folder is gone by this point, so the stored choice is cleared and the default
            // look returns.
            if (store) {
                store->update([](Appearance& appearance) { appearance.skin.reset(); });
            }
            if (self) {
                // Enabled again even if the reload below hides the button, as the same button
                // serves the next skin.
                self->removeButton_->setEnabled(true);
                self->setNote(std::nullopt);
                self->reloadSkins();
            }
        });
}

} // namespace velmorin
