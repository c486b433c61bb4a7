#pragma once
// The "Skin" section of the Appearance pane: the default look and every installed skin as tiles,
// choosing one as the member's skin, installing a ".velskin" file, removing the skin in use, a line
// when the chosen skin isn't on this computer, and the locker summary below. The tiles follow the
// loaded skin, not the stored choice. Installs and removals do their file work off the main thread.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/appearance/skin_store.hpp"
#include "protocol/records/appearance/appearance.hpp"

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class QLabel;
class QPushButton;

namespace velmorin {

class AppearanceStore;
class SkinTile;

struct SkinPickerRules {
    static constexpr std::string_view footer =
        "A skin is a .velskin file: pictures, fonts, colors, and sometimes sounds.";
    static constexpr std::string_view notHere =
        "Your skin isn't on this device yet. Install it here to see it.";
    static constexpr std::string_view noneName = "None";
    static constexpr std::string_view ownLook = "Velmorin's own look";

    // The default tile (no skin) and then one per installed skin; chosen follows the loaded skin.
    struct Tile {
        std::optional<SkinStore::Installed> skin;
        bool chosen = false;
        bool operator==(const Tile&) const = default;
    };
    static std::vector<Tile> tiles(const std::vector<SkinStore::Installed>& skins,
                                   const std::optional<std::string>& loaded);
    // The listed skin that is loaded: the one Remove applies to.
    static std::optional<SkinStore::Installed> removable(const std::vector<SkinStore::Installed>& skins,
                                                         const std::optional<std::string>& loaded);
    // The member chose a skin that could not be loaded here.
    static bool notOnThisDevice(const Appearance& appearance, bool skinLoaded);
    static Sentence help(const SkinStore::Installed& skin);
    static Sentence installed(const OutsideWords& name);
    static Sentence failed(const Sentence& reason);
    static Sentence removeTitle(const OutsideWords& name);
    // What the note under the tiles says of an install, and the choice it is true of: the skin it
    // installed, or the one that stayed when it failed.
    struct Note {
        Sentence words;
        std::optional<std::string> choice;
    };
    // The note while the loaded skin is still the one it speaks of; once the member chooses another (or
    // None), nothing, for good.
    static std::optional<Note> kept(const std::optional<Note>& note,
                                    const std::optional<std::string>& loaded);
    // A tile without a preview shows a swatch: the default tile the member's own colorway (as it would
    // be without a skin), a skin's tile the colorway in effect.
    enum class TileKind { none, skin };
    static Palette swatch(TileKind kind, const Appearance& appearance, const Colorway& effective,
                          bool isDark);
};

// The outcome of installing a skin file: the installed skin, or the sentence saying why not.
using SkinInstallResult = std::variant<SkinStore::Installed, Sentence>;
// Reads, checks and writes the skin on the packages' queue, after any install or removal before it;
// it becomes the member's skin (and its sound pack the member's pack) on the main thread, where
// `done` then runs unless `context` is gone by then.
void installSkinFile(QObject* context, const QString& file,
                     std::function<void(const SkinInstallResult&)> done);

class SkinPicker : public QWidget {
    Q_OBJECT

public:
    // `lockerSummary`, when given, is shown below the tiles and buttons (with its gallery part).
    explicit SkinPicker(AppearanceStore& store, QWidget* lockerSummary = nullptr, QWidget* parent = nullptr);

    // The install the file panel would start, for a file already chosen.
    void install(const QString& file);
    const std::vector<SkinStore::Installed>& skins() const { return skins_; }

private:
    void reloadSkins();
    void followInstalled();
    void refresh();
    void chooseFile();
    void removeLoaded();
    void setNote(const std::optional<SkinPickerRules::Note>& note);

    AppearanceStore& store_;
    std::vector<SkinStore::Installed> skins_;
    QWidget* grid_;
    std::vector<SkinTile*> tiles_;
    QPushButton* installButton_;
    QPushButton* removeButton_;
    QLabel* notHere_;
    QLabel* note_;
    std::optional<SkinPickerRules::Note> shownNote_;
};

} // namespace velmorin
