/*
 * Shows the settings for skin, colorway and light or dark, and reports how a skin install went.
 * The constructor lays the widgets out once; after that a choice is written to the store, the
 * store's change signals call refresh, and refresh reads the store again and sets tiles, notes and
 * mode picker from it. What to show is worked out by static functions that take the stored
 * appearance, the effective colorway or the skin's manifest and touch no widget. The first refresh
 * comes after the widgets are made, because it writes to them without checking for null.
 */
#include "app/appearance/appearance_settings_pane.hpp"

#include "app/appearance/colorway_editor.hpp"
#include "app/appearance/colorway_swatch.hpp"
#include "app/appearance/skin_picker.hpp"
#include "app/appearance/tile_grid.hpp"
#include "app/frame/settings_form.hpp"
#include "app/widgets/sheets/package_panels.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/appearance/appearance_store.hpp"
#include "clientkit/appearance/loaded_skin.hpp"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QPainter>

#include <algorithm>

namespace velmorin {

// One colorway tile: its swatch over its name on one line, 4 points of padding, and an outline inside
// the edge when chosen.
class ColorwayTile : public QAbstractButton {
public:
    static constexpr double padding = 4;
    static constexpr double spacing = 4;
    // Past this width a name is cut, so that every tile fits a column of the grid.
    static constexpr double widest = 84;

    explicit ColorwayTile(QWidget* parent = nullptr) : QAbstractButton(parent) {
        setCheckable(true);
        TextStyles::give(*this, TextRole::caption);
        setCursor(Qt::PointingHandCursor);
    }

    // A tile learns its state here and not from clicks. The size hint depends on the name, so a
    // new name needs updateGeometry as well as a repaint.
    void present(const Colorway& colorway, const Palette& palette, bool chosen) {
        name_ = OutsideText::cutLine(colorway.name);
        setAccessibleName(name_);
        palette_ = palette;
        setChecked(chosen);
        updateGeometry();
        update();
    }

    // The name's width is held between the swatch's width and `widest`, so the swatch must never
    // be made wider than `widest`. A name 120 wide counts as 84, giving a tile 84 + 2 * 4 = 92
    // wide; painting at that width leaves 84 for the text and elides the rest.
    QSize sizeHint() const override {
        const double inner =
            std::clamp<double>(fontMetrics().horizontalAdvance(name_), ColorwaySwatch::width, widest);
        return {static_cast<int>(inner + 2 * padding),
                static_cast<int>(2 * padding + ColorwaySwatch::height + spacing) + fontMetrics().height()};
    }

protected:
    // A checkable button would toggle itself on a click, so clicking the chosen tile would clear
    // its outline. Doing nothing here leaves the check to present, which sets it from the stored
    // choice.
    void nextCheckState() override {}

    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        ColorwaySwatch{palette_}.paint(painter, QPointF((width() - ColorwaySwatch::width) / 2, padding));
        painter.setPen(palette().color(QPalette::WindowText));
        const QRectF line(padding, padding + ColorwaySwatch::height + spacing, width() - 2 * padding,
                          fontMetrics().height());
        painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop,
                         fontMetrics().elidedText(name_, Qt::ElideRight, static_cast<int>(line.width())));
        if (isChecked()) {
            // Two points wide, inside the edge; the keyboard's place is the style's ring.
            painter.setPen(QPen(palette().color(QPalette::Highlight), 2));
            // The painter is the one the swatch was drawn with, and a brush still set on it would
            // fill the tile over its swatch and name.
            painter.setBrush(Qt::NoBrush);
            // A pen 2 wide covers 1 on either side of its path, so moving the path in by 1 keeps
            // the whole stroke inside the widget.
            painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 10, 10);
        }
    }

private:
    QString name_;
    // The colours of the colorway on show, for the swatch alone; the name and the outline take the
    // widget's own palette().
    Palette palette_;
};

// An appearance with no colorway stored counts as having chosen the default one, so that tile is
// outlined.
std::string AppearancePane::chosenID(const Appearance& appearance) {
    return appearance.colorway.value_or(std::string(Colorway::defaultID));
}

// The order matters to refresh: the built-in colorways come first, as builtIn() gives them, and a
// saved custom one goes last.
std::vector<AppearancePane::Tile> AppearancePane::tiles(const Appearance& appearance) {
    const std::string chosen = chosenID(appearance);
    std::vector<Tile> tiles;
    for (const Colorway& colorway : Colorway::builtIn()) {
        tiles.push_back({.colorway = colorway, .chosen = colorway.id == chosen, .custom = false});
    }
    if (appearance.custom) {
        tiles.push_back(
            {.colorway = *appearance.custom, .chosen = chosen == Colorway::customID, .custom = true});
    }
    return tiles;
}

// Gives a note only when a skin is loaded and brings a colorway; a skin without one leaves the
// user's choice in force, so there is nothing to explain.
std::optional<Sentence> AppearancePane::skinColorsNote(const SkinManifest* loaded) {
    if (loaded == nullptr || !loaded->colorway) {
        return std::nullopt;
    }
    return Sentence::of("%1 has its own colors. Your colorway comes back with no skin.", {loaded->name});
}

bool AppearancePane::modePickerEnabled(const Colorway& effective) {
    return !effective.scheme.has_value();
}

// Turns on the same test as modePickerEnabled, so the note is there exactly when the light or dark
// picker is disabled, and says why.
std::optional<Sentence> AppearancePane::schemeNote(const Colorway& effective, const SkinManifest* loaded) {
    if (!effective.scheme) {
        return std::nullopt;
    }
    // Named by what fixes the scheme: the skin when its own colours do, else the colorway chosen
    // under a skin with none.
    const std::string& name = loaded != nullptr && loaded->colorway ? OutsideText::bytes(loaded->name)
                                                                    : OutsideText::bytes(effective.name);
    return Sentence::of("%1 is always ", {name}) + Sentence::words(wordOf(*effective.scheme)) + ".";
}

// With no custom colorway saved, the editor begins from the starting one.
Colorway AppearancePane::editorBase(const Appearance& appearance) {
    return appearance.custom.value_or(ColorwayEditing::starting());
}

Sentence AppearancePane::installedTitle(const std::string& name) {
    return Sentence::of("Installed \u201C%1\u201D", {name});
}

AppearanceSettingsPane::AppearanceSettingsPane(AppearanceStore& store, QWidget* lockerSummary,
                                               QWidget* parent)
    : QWidget(parent), store_(store) {
    SettingsForm form(this);
    picker_ = new SkinPicker(store_, lockerSummary);
    form.section(QStringLiteral("Skin"))->addRow(picker_);

    QFormLayout* colorways = form.section(QStringLiteral("Colorway"));
    skinColors_ = new SettingsFooter(QString());
    skinColors_->setObjectName("skinColorsNote");
    colorways->addRow(skinColors_);
    auto* grid = new QWidget;
    grid->setObjectName("colorwayTiles");
    auto* gridLayout = new TileGridLayout(grid);
    for (const Colorway& colorway : Colorway::builtIn()) {
        auto* tile = new ColorwayTile;
        tile->setObjectName(QStringLiteral("colorway:") + qs(colorway.id));
        gridLayout->addWidget(tile);
        // The id is copied into the handler, since the loop's reference is gone by the time of a
        // click. An earlier problem is withdrawn first, so it doesn't stay beside a choice it has
        // nothing to do with.
        connect(tile, &ColorwayTile::clicked, this, [this, id = colorway.id] {
            showProblem(std::nullopt);
            store_.choose(id);
        });
        // Kept in builtIn() order, because refresh pairs these with AppearancePane::tiles by
        // index. The custom tile stays out of this list and has its own pointer.
        tiles_.push_back(tile);
    }
    customTile_ = new ColorwayTile;
    customTile_->setObjectName(QStringLiteral("colorway:") + qs(Colorway::customID));
    gridLayout->addWidget(customTile_);
    connect(customTile_, &ColorwayTile::clicked, this, [this] {
        showProblem(std::nullopt);
        if (const auto& custom = store_.appearance().custom) {
            showProblem(store_.useCustom(*custom));
        }
    });
    colorways->addRow(grid);

    mode_ = new QComboBox;
    mode_->setObjectName("lightOrDark");
    for (const auto& choice : AppearancePane::modes) {
        mode_->addItem(qs(choice.label), static_cast<int>(choice.mode));
    }
    // `activated` is sent for the user's choice and not for setCurrentIndex, so refresh can move
    // the picker without writing back to the store. The index is good for `modes` because the
    // items were added in that order.
    connect(mode_, &QComboBox::activated, this, [this](int index) {
        store_.choose(AppearancePane::modes[static_cast<std::size_t>(index)].mode);
    });
    colorways->addRow(QStringLiteral("Light or dark"), mode_);
    schemeNote_ = new SettingsFooter(QString());
    schemeNote_->setObjectName("schemeNote");
    colorways->addRow(schemeNote_);

    // The callback writes to problem_, which is made further down, so the editor must not report a
    // problem while it is being constructed.
    editor_ =
        new CustomColorwayEditor(store_, AppearancePane::editorBase(store_.appearance()),
                                 [this](const std::optional<std::string>& problem) { showProblem(problem); });
    form.section(QStringLiteral("Your own"))->addRow(editor_);

    QFormLayout* foot = form.section(QString());
    problem_ = SheetLook::errorLine();
    problem_->setObjectName("colorwayProblem");
    TextStyles::give(*problem_, TextRole::body);
    foot->addRow(problem_);
    foot->addRow(new SettingsFooter(qs(AppearancePane::footer)));
    form.addStretch();

    connect(&store_, &AppearanceStore::appearanceChanged, this, &AppearanceSettingsPane::refresh);
    connect(&store_, &AppearanceStore::skinChanged, this, &AppearanceSettingsPane::refresh);
    // The tiles' palettes are taken for dark or light, so a change in the system's setting can
    // alter them with no change to the stored appearance.
    connect(&store_, &AppearanceStore::systemDarkChanged, this, &AppearanceSettingsPane::refresh);
    refresh();
    fitHeight();
}

bool AppearanceSettingsPane::event(QEvent* event) {
    // The layout has taken the request by now; the height follows what it asks for.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::LayoutRequest) {
        fitHeight();
    }
    return handled;
}

// The height follows from the current width, since wrapped text grows taller as the pane narrows.
// Raising the minimum already stretches a pane that is too short; the resize is what shrinks it
// again, as when a note is hidden.
void AppearanceSettingsPane::fitHeight() {
    const int height = layout()->totalHeightForWidth(width());
    setMinimumHeight(height);
    if (this->height() != height) {
        resize(width(), height);
    }
}

void AppearanceSettingsPane::refresh() {
    const Appearance& appearance = store_.appearance();
    const auto& skin = store_.skin();
    const SkinManifest* loaded = skin ? &skin->manifest() : nullptr;
    // The colorway in effect can differ from the stored choice when a skin brings its own. It
    // decides the mode picker and its note, while the tiles go on showing what the user chose.
    const Colorway effective = store_.colorway();
    const bool dark = store_.isDark();

    const auto skinColors = AppearancePane::skinColorsNote(loaded);
    PlainByDefault::setMixedText(*skinColors_, skinColors.value_or(Sentence()));
    skinColors_->setVisible(skinColors.has_value());

    const auto tiles = AppearancePane::tiles(appearance);
    // Needs one entry in `tiles` for each widget in `tiles_`, in the same order, which holds while
    // both are built from builtIn().
    for (std::size_t i = 0; i < tiles_.size(); ++i) {
        tiles_[i]->present(tiles[i].colorway, tiles[i].colorway.palette(dark), tiles[i].chosen);
    }
    // There is an entry more than there are built-in tiles only when a custom colorway is saved.
    // With six built-ins, for instance, seven entries mean the last is the custom one, and six
    // mean its tile is hidden.
    if (tiles.size() > tiles_.size()) {
        const auto& custom = tiles.back();
        customTile_->present(custom.colorway, custom.colorway.palette(dark), custom.chosen);
        customTile_->show();
    } else {
        customTile_->hide();
    }

    // No stored mode means following the system. The item is found by the mode kept as its data,
    // not by its position.
    const AppearanceMode mode = appearance.mode.value_or(AppearanceMode::system);
    mode_->setCurrentIndex(mode_->findData(static_cast<int>(mode)));
    mode_->setEnabled(AppearancePane::modePickerEnabled(effective));
    const auto scheme = AppearancePane::schemeNote(effective, loaded);
    PlainByDefault::setMixedText(*schemeNote_, scheme.value_or(Sentence()));
    schemeNote_->setVisible(scheme.has_value());

    editor_->setBase(AppearancePane::editorBase(appearance));
}

void AppearanceSettingsPane::showProblem(const std::optional<std::string>& problem) {
    // A colorway's problems are the app's own words about it.
    SheetLook::showError(*problem_, problem ? std::optional(Sentence::words(*problem)) : std::nullopt);
}

// The result holds either the installed skin or a Sentence saying what went wrong. `window` is
// captured as a plain pointer, so it has to exist still when the result arrives.
void AppearanceSettingsPane::installAndSay(const QUrl& file, QWidget* window) {
    QApplication::setOverrideCursor(Qt::BusyCursor);
    installSkinFile(
        QCoreApplication::instance(), file.toLocalFile(), [window](const SkinInstallResult& result) {
            // Override cursors stack, so the one set above needs exactly one restore. Doing it
            // before the branch covers success and failure alike, and the panel doesn't open under
            // a busy cursor.
            QApplication::restoreOverrideCursor();
            if (const auto* skin = std::get_if<SkinStore::Installed>(&result)) {
                PackagePanels::say(window, "skinInstalled",
                                   {.title = AppearancePane::installedTitle(OutsideText::bytes(skin->name)),
                                    .text = Sentence::words(AppearancePane::installedText)});
            } else {
                PackagePanels::say(window, "skinInstalled",
                                   {.title = Sentence::words(AppearancePane::failedTitle),
                                    .text = std::get<Sentence>(result),
                                    .kind = PackagePanels::Outcome::Kind::failed});
            }
        });
}

} // namespace velmorin
