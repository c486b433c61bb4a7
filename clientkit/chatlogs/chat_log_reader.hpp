#pragma once
// Reading the chat logs back: a day file's text (plain or sealed), its lines as chat lines, the recent
// lines of an instant-message conversation, and the listings the chat-log browser shows. Nothing here
// writes; every function may run on any thread, and whatever can't be read contributes nothing.
#include "clientkit/session/records/chat_line.hpp"
#include "crypto/aead/aes_gcm.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

class LogFolders;

struct ChatLogReader {
    // A day file's text; a sealed one ("vlog") opened with the chat-log key, never making one.
    static std::optional<std::string> read(const std::string& path);
    // The text of a day file as parse() takes it: a sealed file's header is skipped by its position,
    // also when its box doesn't open, so no logged line is taken for the header.
    // From byte `from` on (the start of a line), a stand-in header comes first in place of the real one.
    static std::optional<std::string>
    parsable(const std::string& path, const std::optional<crypto::AesGcmKey>& key, uint64_t from = 0);
    // A day file's first logged line (its header) as the writer made it from the conversation's names,
    // those names as they were sent, line breaks and all.
    static std::string header(std::string_view firstLine);
    // The lines of a day file after its header, in file order; `day` is the start of the file's day.
    static std::vector<ChatLine> parse(std::string_view text, Date day, std::string_view me,
                                       std::string_view buddy);
    // A logged line (line breaks still continued) in its parts as written: the stamp with its space, what
    // comes before the sender ("* ", "*** "), the sender, what stands between sender and text, and the
    // text; together they are the line. A line that names no sender is all text. A sender other than the
    // member and the buddy is recognised up to `longestOther` characters. A system line of a shape the
    // client writes names where its outside pieces stand in its text (system_line_shapes.hpp).
    struct Parts {
        std::string_view stamp;
        std::string_view lead;
        std::string_view sender;
        std::string_view between;
        std::string_view text;
        ChatLine::Kind kind = ChatLine::Kind::system;
        std::vector<TextSpan> outside;
    };
    static constexpr std::size_t longestOtherSender = 32;
    static Parts parts(std::string_view line, std::string_view me, std::string_view buddy,
                       std::size_t longestOther = longestOtherSender);
    // The last `limit` lines with the buddy from the last `days` days (today included) and the days
    // that begin at `alsoOn`, whatever their date, oldest first. The buddy's folder is found through
    // `folders` when given, so that the member's folder is not listed for each conversation. With the
    // account `number` the conversation is with, the lines logged with it, and those logged with no
    // number when it is the name's own account (`olderLogs`); without one, only the latter: another
    // account's lines under the name are never the buddy's, nor the buddy's older lines another's.
    static std::vector<ChatLine> recent(const std::string& folder, std::string_view me,
                                        std::string_view buddy, int64_t limit, int64_t days, Date now,
                                        LogFolders* folders = nullptr, const std::vector<Date>& alsoOn = {},
                                        std::optional<int64_t> number = std::nullopt, bool olderLogs = false);
    // Drops a placeholder of an unreadable encrypted message when the real text of the same sender and
    // second is there too; then later repeats of a message (sender ignoring case, second and text).
    static std::vector<ChatLine> withoutReplacedPlaceholders(std::vector<ChatLine> lines);
    static std::vector<ChatLine> withoutRepeats(std::vector<ChatLine> lines);

    // For the browser. A conversation as found under the log folder, in the listing's order. Older
    // builds made a folder for each letter case a name came in ("Ada" and "ada"): one conversation, named
    // and found by its first folder listed, with the others in `alsoIn`; the same for an account's folders.
    struct Conversation {
        std::string account;
        std::string title;
        std::string folder;
        std::vector<std::string> alsoIn;
        bool operator==(const Conversation&) const = default;
    };
    static std::vector<Conversation> conversations(const std::string& folder);
    // The names of the day files ("txt" and "vlog", regular files only) in a conversation's folder, in the
    // listing's order.
    static std::vector<std::string> dayFiles(const std::string& folder);

    // A day as the browser shows it, one page at a time so that a day of any size shows at once: a plain
    // line with bytes that aren't UTF-8 has them replaced, a sealed one is opened on its own.
    struct DayPage {
        enum class State {
            shown,
            // Not a regular file, not readable, or a sealed file without its marker or without a key here.
            unreadable,
            // A sealed day of which neither the header nor any line of the page opens with the key here.
            otherKey,
        };
        State state = State::unreadable;
        // The page's lines in file order; a sealed line that doesn't open is empty. The first page of a
        // day begins with its header.
        std::vector<std::optional<std::string>> lines;
        // This page's number (from 0) and how many the day has.
        std::size_t page = 0;
        std::size_t pages = 0;
        // Lines of the whole day too long to be a logged line, left out; sealed lines of the page that
        // didn't open.
        std::size_t skipped = 0;
        std::size_t unopened = 0;
        // Of a day kept in several files, the one this page is of, by its place among them.
        std::size_t file = 0;
    };
    static constexpr std::size_t pageLines = 5000;
    static constexpr std::size_t pageBytes = 1 << 20;
    // The page numbered `page`, or the last one when the day has fewer.
    static DayPage dayPage(const std::string& path, std::size_t page);
    // The same over the files of one day kept in several folders (Conversation::alsoIn): their pages one
    // after another, each file's lines in its order, so that nothing of any of them is left out; `pages`
    // and `skipped` count them all. A file that can't be shown is one page that says so.
    static DayPage dayPage(const std::vector<std::string>& paths, std::size_t page);
};

} // namespace velmorin
