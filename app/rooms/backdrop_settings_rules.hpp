#pragma once
// What the backdrop rows of the room settings show, decided from the room's current record, the
// running upload and the last problem, without a widget.
#include "clientkit/session/session_state.hpp"
#include "protocol/records/rooms/room_info.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

struct BackdropSettingsTexts {
    static constexpr std::string_view pickerWithPicture = "Built-in backdrop";
    static constexpr std::string_view pickerAlone = "Backdrop";
    static constexpr std::string_view pickerHelp =
        "Shown while the picture loads, and to anyone whose app can't show pictures";
    static constexpr std::string_view pictureLabel = "Picture";
    static constexpr std::string_view waiting =
        "Waiting for an operator to approve it. Until then, only you see it.";
    static constexpr std::string_view change = "Change…";
    static constexpr std::string_view choose = "Choose Image…";
    static constexpr std::string_view useBuiltIn = "Use Built-in";
    static constexpr std::string_view hint = "PNG, JPEG, HEIC, or WebP. It's shrunk to fit 1600×1000 and its "
                                             "location and camera details are left out.";
};

struct BackdropSettingsRows {
    std::string_view pickerLabel;
    // Empty: no help text.
    std::string_view pickerHelp;
    bool showsPreview = false;
    bool showsWaiting = false;
    std::string_view chooseButton;
    bool showsUseBuiltIn = false;
    // The buttons, off while an upload runs.
    bool controlsEnabled = true;
    bool showsProgress = false;
    bool showsProblem = false;
    bool showsHint = false;

    static BackdropSettingsRows of(const RoomInfo& live, std::optional<double> progress, bool problem);
};

// The room to show: the session's record under `currentKey` (where the room's own key leads now,
// after a rename) when the member is in it, else `given`.
const RoomInfo& liveRoom(const JoinedRooms& rooms, const std::string& currentKey, const RoomInfo& given);
// A scene word as the picker shows it: each word's first letter upper-case, the rest lower-case.
std::string capitalised(std::string_view scene);

} // namespace velmorin
