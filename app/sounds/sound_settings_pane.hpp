#pragma once
// The Sounds pane: the master switch, the pack, the volume, one switch and preview per event, and the
// installed packs (install, remove, open the folder, refresh). Installing runs off the main thread.
#include "app/widgets/text/std_text.hpp"
#include "clientkit/sounds/sound_board.hpp"

#include <optional>
#include <string_view>

#include <QUrl>
#include <QWidget>

#include <vector>

class QComboBox;
class QLabel;
class QPushButton;

namespace velmorin {

class LockerSync;
class UserDefaults;

struct SoundSettings {
    static constexpr std::string_view playSoundsKey = "sounds.on";
    static constexpr const char* footer =
        "Your sound pack is the same on all your devices; one that doesn't have it plays its own sounds. "
        "Make your "
        "own: a .velsounds file, a zip of pack.json and .wav, .mp3, or .m4a sounds. Opening one installs it.";
    static QString label(const SoundBoard::Pack& pack);
    // Whether Remove applies to the pack chosen now.
    static bool removable(const std::vector<SoundBoard::Pack>& packs, const std::string& current);
    // Why Remove is grey: the built-in sounds are chosen (or none), or a removal is under way.
    static std::optional<std::string_view> removeNotYet(const std::vector<SoundBoard::Pack>& packs,
                                                        const std::string& current, bool removing);
    static Sentence problem(const Sentence& description) { return "Couldn't install it. " + description; }
};

class SoundSettingsPane : public QWidget {
    Q_OBJECT

public:
    // The locker summary below the packs follows `locker`.
    SoundSettingsPane(UserDefaults& defaults, LockerSync& locker, QWidget* parent = nullptr);

    // Installs the sound-pack file the desktop opened and tells the member the outcome in an alert.
    static void installAndSay(const QUrl& file, QWidget* window);

    // The install the file panel would start, for a file already chosen.
    void install(const QString& file);

private:
    void reloadPacks();
    void chooseFile();
    void showRemovable();

    std::vector<SoundBoard::Pack> packs_;
    QComboBox* picker_;
    QPushButton* installButton_;
    QPushButton* removeButton_;
    QLabel* removeNotYet_;
    bool removing_ = false;
    QLabel* problem_;
};

} // namespace velmorin
