/*
 * Derives what the backdrop rows show from a room's record, an upload's progress and a problem
 * flag. It keeps no state: liveRoom picks a record, `of` turns a record into row values, and
 * capitalised words a scene.
 */
#include "app/rooms/backdrop_settings_rules.hpp"

#include <cctype>

namespace velmorin {

BackdropSettingsRows BackdropSettingsRows::of(const RoomInfo& live, std::optional<double> progress,
                                              bool problem) {
    using Texts = BackdropSettingsTexts;
    const bool hasPicture = live.backdrop.has_value();
    // Only the presence of `progress` counts, so an upload at 0.0 already disables the controls.
    return BackdropSettingsRows{
        .pickerLabel = hasPicture ? Texts::pickerWithPicture : Texts::pickerAlone,
        .pickerHelp = hasPicture ? Texts::pickerHelp : std::string_view(),
        .showsPreview = hasPicture,
        .showsWaiting = hasPicture && live.backdropPending.value_or(false),
        .chooseButton = hasPicture ? Texts::change : Texts::choose,
        .showsUseBuiltIn = hasPicture,
        .controlsEnabled = !progress,
        .showsProgress = progress.has_value(),
        .showsProblem = problem,
        .showsHint = !hasPicture && !problem,
    };
}

const RoomInfo& liveRoom(const JoinedRooms& rooms, const std::string& currentKey, const RoomInfo& given) {
    const auto joined = rooms.find(currentKey);
    // The result refers into `rooms` or to `given`, so it is valid only as long as that one.
    return joined != rooms.end() ? joined->second.info : given;
}

std::string capitalised(std::string_view scene) {
    std::string shown(scene);
    bool wordStart = true;
    for (char& letter : shown) {
        // toupper and tolower need an unsigned value for bytes above 127.
        const auto byte = static_cast<unsigned char>(letter);
        letter = static_cast<char>(wordStart ? std::toupper(byte) : std::tolower(byte));
        wordStart = std::isspace(byte) != 0;
    }
    return shown;
}

} // namespace velmorin
