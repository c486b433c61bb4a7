#pragma once
// The Appearance pane: the skin, a colorway from a grid of tiles, light, dark or the desktop's choice,
// the member's own colorway, and a line saying the choice follows them to every device. Every change
// goes through the appearance store, which keeps and syncs it; the pane redraws when the store changes.
#include "app/widgets/text/outside_text.hpp"
#include "protocol/packages/skins/skin_manifest.hpp"
#include "protocol/records/appearance/appearance.hpp"

#include <QUrl>
#include <QWidget>

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QLabel;

namespace velmorin {

class AppearanceStore;
class ColorwayTile;
class CustomColorwayEditor;
class SkinPicker;

struct AppearancePane {
    static constexpr std::string_view footer = "Your colorway is the same on all your devices.";
    struct ModeChoice {
        AppearanceMode mode;
        std::string_view label;
    };
    static constexpr std::array<ModeChoice, 3> modes{{
        {AppearanceMode::system, "Same as the system"},
        {AppearanceMode::light, "Light"},
        {AppearanceMode::dark, "Dark"},
    }};

    // The colorway marked chosen: the stored one, else the default.
    static std::string chosenID(const Appearance& appearance);
    // The built-in colorways, then the member's own when one is stored.
    struct Tile {
        Colorway colorway;
        bool chosen = false;
        bool custom = false;
    };
    static std::vector<Tile> tiles(const Appearance& appearance);
    // Under the tiles while a loaded skin brings its own colours.
    static std::optional<Sentence> skinColorsNote(const SkinManifest* loaded);
    // While the colorway in effect fixes light or dark (or following the desktop), the picker is off
    // and a note says so, naming the skin when one is loaded.
    static bool modePickerEnabled(const Colorway& effective);
    static std::optional<Sentence> schemeNote(const Colorway& effective, const SkinManifest* loaded);
    // What the editor starts from: the member's own colorway, else "My Colors".
    static Colorway editorBase(const Appearance& appearance);
    // The alert after installing a skin the desktop opened.
    static Sentence installedTitle(const std::string& name);
    static constexpr std::string_view installedText =
        "It's your skin now. Change it in Settings \u2192 Appearance.";
    static constexpr std::string_view failedTitle = "Couldn't install that skin";
};

class AppearanceSettingsPane : public QWidget {
    Q_OBJECT

public:
    // `lockerSummary` goes to the skin picker, below its tiles; none until the locker is there.
    explicit AppearanceSettingsPane(AppearanceStore& store, QWidget* lockerSummary = nullptr,
                                    QWidget* parent = nullptr);

    // Installs the skin file the desktop opened and tells the member the outcome in an alert.
    static void installAndSay(const QUrl& file, QWidget* window);

    SkinPicker* skinPicker() const { return picker_; }

protected:
    bool event(QEvent* event) override;

private:
    // The pane is as tall as its content at its width: it grows when the own colorway or "Every
    // color" opens rows, and shrinks back, so the settings window scrolls it instead of squeezing it.
    void fitHeight();
    void refresh();
    void showProblem(const std::optional<std::string>& problem);

    AppearanceStore& store_;
    SkinPicker* picker_;
    QLabel* skinColors_;
    std::vector<ColorwayTile*> tiles_;
    ColorwayTile* customTile_;
    QComboBox* mode_;
    QLabel* schemeNote_;
    CustomColorwayEditor* editor_;
    QLabel* problem_;
};

} // namespace velmorin
