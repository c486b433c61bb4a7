/*
 * Holds the pane's texts, keys and defaults as compile-time tables, apart from the widget that
 * shows them. The constructor reads the tables once, creates the controls as children and binds
 * them to the given settings, so the widget declares no members of its own.
 */
#pragma once
// The General pane: how conversations look, when the member shows as idle, what is shared as now
// playing, and whether a buddy going live is announced. Each control is one setting.
#include <QWidget>

#include <array>
#include <string_view>

namespace velmorin {

class UserDefaults;

struct GeneralSettings {
    // One checkbox. The section picks the heading it appears under, the key names both the stored
    // setting and the widget, and the fallback is handed to the binding along with the key.
    struct Switch {
        std::string_view section;
        std::string_view key;
        std::string_view label;
        bool fallback;
        std::string_view help; // tooltip, may be empty
    };
    // Rows of one section appear in the order they have here. The count is part of the type: a
    // seventh row does not compile until it is raised, and a count too high leaves blank rows that
    // match no section.
    static constexpr std::array<Switch, 6> switches{{
        {"Conversations", "chat.showTimestamps", "Show timestamps in chat windows", false, ""},
        {"Conversations", "chat.emoticons", "Show emoticons as pictures  :-) \u2192 \U0001F642", true, ""},
        {"Conversations", "format.showOthers", "Show other people's fonts and colors", true,
         "Off: everyone's messages use the standard font and color. Bold, italic, and the rest still show."},
        {"Now Playing", "nowPlaying.music", "\U0001F3B5 Share what I'm listening to", false, ""},
        {"Now Playing", "nowPlaying.games", "\U0001F3AE Share the game I'm playing", false, ""},
        {"Buddies", "alerts.buddyLive", "\U0001F534 Tell me when a buddy goes live", true, ""},
    }};

    static constexpr std::string_view idleKey = "idle.minutes";
    // In minutes, and equal to one of idleChoices, so the default has an entry in the list.
    static constexpr int64_t idleFallback = 10;
    struct IdleChoice {
        std::string_view label;
        int64_t minutes;
    };
    // "Never" is stored as 0 minutes, so code reading the setting must treat 0 as no limit and not
    // as idle at once.
    static constexpr std::array<IdleChoice, 5> idleChoices{
        {{"5 minutes", 5}, {"10 minutes", 10}, {"15 minutes", 15}, {"30 minutes", 30}, {"Never", 0}}};

    static constexpr std::string_view nowPlayingFooter =
        "Buddies see it under your name while you're signed on. A game you have open wins over music. Music "
        "shows "
        "from the next song or play/pause; games are apps listed as games, or anything in a game store's "
        "games "
        "folder.";
    static constexpr std::string_view buddiesFooter = "When a buddy starts streaming on a streaming app, it "
                                                      "shows at the top of your buddy list with a Watch "
                                                      "button.";
};

class GeneralSettingsPane : public QWidget {
    Q_OBJECT

public:
    // The settings are taken by reference and passed on to the bindings of the controls.
    explicit GeneralSettingsPane(UserDefaults& defaults, QWidget* parent = nullptr);
};

} // namespace velmorin
