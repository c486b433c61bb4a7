#pragma once
// What one line of a conversation log shows, built without a view: the row's text as a document
// (name, styled message, delivery and offline notes), and around it the heading above the first
// line read back from the chat log, the divider after the last, the fading, the time, the app
// button and the message's tooltip.
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/session/records/chat_line.hpp"

#include <QColor>
#include <QString>
#include <QTextDocument>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace velmorin {

// The log's three switches, kept in the settings and shared by every open log.
struct ChatLogSwitches {
    bool showTimestamps = false;
    bool emoticons = true;
    bool showStyles = true;

    bool operator==(const ChatLogSwitches&) const = default;

    static constexpr std::string_view showTimestampsKey = "chat.showTimestamps";
    static constexpr std::string_view emoticonsKey = "chat.emoticons";
};

// What the rows are drawn with.
struct ChatLogContext {
    // A line from this name, letter case aside, is the member's own.
    std::string me;
    ChatLogSwitches switches;
    // "#rrggbb" of the log's surface; message colours are kept readable on it.
    std::string background = "#ffffff";
    QColor mine;
    QColor theirs;
    // Whether app buttons are shown.
    bool showsActions = false;
    double devicePixelRatio = 1;
    // The time in front carries the date too: a log whose lines span days, read without a day heading.
    bool datedTimes = false;
    // A message's text is drawn as its characters: no markup, emoticons, links or "/me".
    bool plainText = false;
    // Words after a sender's name, such as who wrote the line on the sender's behalf; none for most logs.
    std::function<std::optional<Sentence>(const ChatLine& line)> byline;
};

struct ChatLogRow {
    // Where the line stands among the lines read back from the chat log.
    struct Edges {
        bool firstFromLog = false;
        bool lastFromLog = false;
        bool operator==(const Edges&) const = default;
    };

    std::unique_ptr<QTextDocument> document;
    bool heading = false;
    bool divider = false;
    // How strongly the row's colours are drawn: lines read back from the chat log are faded toward
    // the log, each colour no further than still reading on it.
    double opacity = 1;
    // A warning sits on a tinted, rounded box.
    bool boxed = false;
    // Shown in front when the timestamps are on.
    QString time;
    QString tooltip;
    // The app button's title and link; none without an action or without a way to open it.
    std::optional<IMAction> action;
    // The title as a sentence: all of it the sender's, or the client's words around the outside piece
    // they name ("Join " and a game's name).
    Sentence actionTitle;

    static ChatLogRow build(const ChatLine& line, Edges edges, const ChatLogContext& context);
    // The tinted box a warning sits on, over the log's colour: its words and time are made readable on it.
    static QColor warningCard(const QColor& ground);
};

namespace ChatLogTexts {
inline constexpr std::string_view heading = "Earlier, from your chat log";
inline constexpr std::string_view stored = "Saved. They'll get it when they sign on.";
inline constexpr std::string_view failed = "Not delivered: ";
inline constexpr std::string_view autoResponse = "<AUTO-RESPONSE>: ";
inline constexpr std::string_view buzz = "BUZZ!!!";
} // namespace ChatLogTexts

} // namespace velmorin
