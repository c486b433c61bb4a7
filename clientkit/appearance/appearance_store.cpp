/*
 * Keeps the member's appearance choices, stores them as text in the user defaults and exchanges
 * them with a server through a sender that can come and go. A change made here goes through update
 * to accept, which judges it, saves it and then sends it, or marks it unsynced when there is no
 * sender. A copy that arrives goes to received, which saves it unjudged unless that mark is set.
 * Saving reloads the skin if it changed and tells listeners. Colours are worked out at each call
 * from the record, the loaded skin and the system's dark setting.
 */
#include "clientkit/appearance/appearance_store.hpp"

#include "clientkit/appearance/loaded_skin.hpp"
#include "clientkit/appearance/skin_store.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/text/styled_text.hpp"
#include "protocol/records/appearance/appearance_text.hpp"

namespace velmorin {
namespace {

// The store is made on first need over `defaults`, or over the standard defaults while that is
// null.
struct Shared {
    UserDefaults* defaults = nullptr;
    std::unique_ptr<AppearanceStore> store;
};

Shared& sharedState() {
    static Shared state;
    return state;
}

// Holds no store of its own but looks up the shared one at each call, so a link stays usable after
// useSharedDefaults has dropped the store it first reached.
class SharedLink : public AppearanceLink {
public:
    void connected(std::function<void(const Appearance&)> send) override {
        // Taking a sender back from a store that was never made (or is gone) needs no store.
        if (!send && !sharedState().store) {
            return;
        }
        AppearanceStore::shared().connected(std::move(send));
    }
    void received(const Appearance& appearance) override { AppearanceStore::shared().received(appearance); }
};

// What a change brings, for judging it on its own: a field it carries over as it stands is not judged
// again, so a custom colorway that came from another device unchecked neither blocks the member's other
// choices nor is dropped by them. Choosing the stored custom colorway anew still judges it.
Appearance whatChanges(const Appearance& changed, const Appearance& current) {
    // With a preset chosen and a custom colorway stored, switching to the custom one fills both
    // fields, so the stored colours are judged though they didn't change. Editing the custom
    // colours while a preset stays chosen fills only `custom`. A new sound pack alone fills
    // neither.
    const bool colorwayChanges = changed.colorway != current.colorway;
    const bool customChanges = changed.custom != current.custom;
    const bool customChosen = changed.colorway == Colorway::customID;
    Appearance judged;
    if (colorwayChanges || (customChanges && customChosen)) {
        judged.colorway = changed.colorway;
    }
    if (customChanges || (colorwayChanges && customChosen)) {
        judged.custom = changed.custom;
    }
    if (changed.skin != current.skin) {
        judged.skin = changed.skin;
    }
    if (changed.soundPack != current.soundPack) {
        judged.soundPack = changed.soundPack;
    }
    return judged;
}

} // namespace

AppearanceStore::AppearanceStore(UserDefaults& defaults, QObject* parent)
    : QObject(parent), defaults_(defaults) {
    // Missing or unreadable text leaves a default Appearance, so the store always starts with a
    // usable record.
    if (const auto text = defaults_.jsonText(key)) {
        appearance_ = readAppearance(*text).value_or(Appearance{});
    }
    reloadSkin();
}

AppearanceStore::~AppearanceStore() = default;

AppearanceStore& AppearanceStore::shared() {
    Shared& state = sharedState();
    if (!state.store) {
        state.store = std::make_unique<AppearanceStore>(state.defaults != nullptr ? *state.defaults
                                                                                  : UserDefaults::standard());
    }
    return *state.store;
}

// Destroys the present store, so a reference got earlier from shared() must not be used
// afterwards. The next shared() call makes a new one, and `defaults` must still be alive then.
void AppearanceStore::useSharedDefaults(UserDefaults* defaults) {
    Shared& state = sharedState();
    state.store.reset();
    state.defaults = defaults;
}

std::shared_ptr<AppearanceLink> AppearanceStore::sharedLink() {
    return std::make_shared<SharedLink>();
}

// Both functions ask shared() when they run, so the choice follows a replaced store. Writing goes
// through update, so a pack is judged, saved and sent like other changes.
SoundBoard::Choice AppearanceStore::sharedSoundChoice() {
    return {.read = [] { return shared().appearance().soundPack; },
            .write =
                [](const std::string& pack) {
                    shared().update([&pack](Appearance& appearance) { appearance.soundPack = pack; });
                }};
}

void AppearanceStore::setSystemDark(bool dark) {
    if (dark != systemDark_) {
        systemDark_ = dark;
        emit systemDarkChanged();
    }
}

// A skin's colorway outranks the member's, but only when the manifest's entry yields one;
// otherwise the member's choice stands.
Colorway AppearanceStore::colorway() const {
    if (skin_ && skin_->manifest().colorway) {
        if (auto colours = skin_->manifest().colorway->colorway()) {
            return *std::move(colours);
        }
    }
    return appearance_.resolvedColorway();
}

std::optional<bool> AppearanceStore::forcedDark() const {
    // The colorway's own scheme outranks the member's mode, even when it is "system".
    const auto scheme = colorway().scheme;
    // A scheme of "system" with a mode of dark gives no forced value, so isDark follows the
    // system. With no scheme, the same mode forces dark.
    const auto mode = scheme ? scheme : appearance_.mode;
    if (!mode || *mode == AppearanceMode::system) {
        return std::nullopt;
    }
    return *mode == AppearanceMode::dark;
}

bool AppearanceStore::isDark() const {
    return forcedDark().value_or(systemDark_);
}

Palette AppearanceStore::palette() const {
    return colorway().palette(isDark());
}

// The edit works on a copy, so accept can compare it with the current record, and a refused edit
// leaves that record untouched. The caller isn't told of a refusal.
void AppearanceStore::update(const std::function<void(Appearance&)>& edit) {
    Appearance changed = appearance_;
    edit(changed);
    accept(changed);
}

void AppearanceStore::choose(std::string_view colorway) {
    update([colorway](Appearance& appearance) {
        // The default is stored as no choice at all, so picking it again equals the current record
        // and accept drops it.
        appearance.colorway =
            colorway == Colorway::defaultID ? std::nullopt : std::optional<std::string>(colorway);
    });
}

void AppearanceStore::choose(AppearanceMode mode) {
    update([mode](Appearance& appearance) {
        appearance.mode = mode == AppearanceMode::system ? std::nullopt : std::optional(mode);
    });
}

std::optional<std::string> AppearanceStore::useCustom(Colorway colorway) {
    // The id is set before judging, so whatever id the caller gave plays no part. On a problem
    // nothing changes and the problem is returned.
    colorway.id = Colorway::customID;
    if (auto problem = Colorway::problem(colorway)) {
        return problem;
    }
    update([&colorway](Appearance& appearance) {
        appearance.colorway = std::string(Colorway::customID);
        appearance.custom = colorway;
    });
    return std::nullopt;
}

void AppearanceStore::reloadSkin() {
    skin_ = appearance_.skin ? SkinStore::load(*appearance_.skin, SkinStore::folder()) : nullptr;
    // The log font and its scale are static and outlast a skin, so they are reset first; otherwise
    // a skin without a log font would keep the last one's.
    StyledText::logFont.reset();
    StyledText::logFontScale = 1.0;
    if (skin_ && skin_->manifest().fonts && skin_->manifest().fonts->log) {
        const SkinFont& log = *skin_->manifest().fonts->log;
        StyledText::logFont = skin_->fontName(log.file);
        // The scale is set only when the font was found. A size twice ordinarySize gives 2.0.
        if (StyledText::logFont && log.size) {
            StyledText::logFontScale = *log.size / LoadedSkin::ordinarySize;
        }
    }
    emit skinChanged();
}

void AppearanceStore::connected(std::function<void(const Appearance&)> send) {
    const bool had = static_cast<bool>(send_);
    send_ = std::move(send);
    // Replacing one sender with another is announced too; only clearing when there was none stays
    // silent.
    if (had || send_) {
        emit senderChanged();
    }
}

void AppearanceStore::received(const Appearance& appearance) {
    if (defaults_.flag(unsyncedKey) != true) {
        // Another device's choice, taken as it stands.
        save(appearance);
        return;
    }
    // From here on the arriving copy is not saved: the record held here stays.
    defaults_.remove(unsyncedKey);
    if (appearance == appearance_ || !send_) {
        return;
    }
    // The change made here while nothing could be sent wins over the server's copy.
    send_(appearance_);
}

void AppearanceStore::accept(const Appearance& changed) {
    // Returning early on an equal record avoids a needless write and send, and leaves the unsynced
    // mark alone.
    if (changed == appearance_ || Appearance::problem(whatChanges(changed, appearance_))) {
        return;
    }
    save(changed);
    if (send_) {
        send_(appearance_);
    } else {
        // Makes the next received keep this change rather than take the server's copy.
        defaults_.set(unsyncedKey, true);
    }
}

void AppearanceStore::save(const Appearance& record) {
    // Both comparisons must come before the assignment, which overwrites the old record.
    const bool skinChanges = record.skin != appearance_.skin;
    const bool changes = record != appearance_;
    appearance_ = record;
    if (skinChanges) {
        // Done before appearanceChanged, so its listeners already find the new skin and log font.
        reloadSkin();
    }
    if (const auto text = appearanceText(appearance_)) {
        defaults_.setJsonText(key, *text);
    }
    if (changes) {
        emit appearanceChanged();
    }
}

} // namespace velmorin
