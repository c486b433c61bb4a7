#pragma once
// The member's chosen look: colorway, own custom colorway, light or dark, skin and sound pack. Kept in
// the settings, exchanged with the server so every device shows the same look, and the one place that
// loads the chosen skin. Main thread only.
#include "clientkit/session/session_services.hpp"
#include "clientkit/sounds/sound_board.hpp"
#include "protocol/records/appearance/appearance.hpp"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace velmorin {

class LoadedSkin;
class UserDefaults;

class AppearanceStore : public QObject, public AppearanceLink {
    Q_OBJECT

public:
    static constexpr std::string_view key = "appearance";
    static constexpr std::string_view unsyncedKey = "appearance.unsynced";

    // Reads the stored record (all absent when missing or unreadable) and loads its skin.
    explicit AppearanceStore(UserDefaults& defaults, QObject* parent = nullptr);
    ~AppearanceStore() override;

    // The process's store, made at its first use over the settings given to useSharedDefaults (the
    // standard settings when none were given).
    static AppearanceStore& shared();
    // Drops the shared store; the next use makes it again over these settings (none: the standard ones).
    static void useSharedDefaults(UserDefaults* defaults);
    // A link for the session that reaches the shared store only when it is called, so the session can
    // be made before the settings are final.
    static std::shared_ptr<AppearanceLink> sharedLink();
    // The sound board's pack choice as the shared store's `soundPack`, so it travels with the look.
    static SoundBoard::Choice sharedSoundChoice();

    const Appearance& appearance() const { return appearance_; }
    bool systemDark() const { return systemDark_; }
    void setSystemDark(bool dark);
    const std::shared_ptr<LoadedSkin>& skin() const { return skin_; }
    bool hasSender() const { return static_cast<bool>(send_); }

    // The skin's colours when it brings them, else the member's colorway.
    Colorway colorway() const;
    bool isDark() const;
    Palette palette() const;
    // Light or dark when the colorway or the member fixes it; nothing to follow the desktop.
    std::optional<bool> forcedDark() const;

    // Edits a copy of the record and accepts it as a change.
    void update(const std::function<void(Appearance&)>& edit);
    void choose(std::string_view colorway);
    void choose(AppearanceMode mode);
    // The problem with the colorway as a sentence, or nothing once it is the member's choice.
    std::optional<std::string> useCustom(Colorway colorway);
    void reloadSkin();

    // AppearanceLink: the session's sender after a welcome (none without the capability or signed
    // off), and the record the server holds.
    void connected(std::function<void(const Appearance&)> send) override;
    void received(const Appearance& appearance) override;

signals:
    void appearanceChanged();
    void systemDarkChanged();
    void skinChanged();
    void senderChanged();

private:
    void accept(const Appearance& changed);
    void save(const Appearance& record);

    UserDefaults& defaults_;
    Appearance appearance_;
    bool systemDark_ = false;
    std::function<void(const Appearance&)> send_;
    std::shared_ptr<LoadedSkin> skin_;
};

} // namespace velmorin
