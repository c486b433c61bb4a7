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

struct ChatLogReader {
    // A day file's text; a sealed one ("vlog") opened with the chat-log key, never making one.
    static std::optional<std::string> read(const std::string& path);
    // The text of a day file as parse() takes it: a sealed file's header is skipped by its position,
    // also when its box doesn't open, so no logged line is taken for the header.
    static std::optional<std::string> parsable(const std::string& path, const std::optional<crypto::AesGcmKey>& key);
    // The lines of a day file after its header, in file order; `day` is the start of the file's day.
    static std::vector<ChatLine> parse(std::string_view text, Date day, std::string_view me, std::string_view buddy);
    // The last `limit` lines with the buddy from the last `days` days (today included), oldest first.
    static std::vector<ChatLine> recent(const std::string& folder, std::string_view me, std::string_view buddy,
                                        int64_t limit, int64_t days, Date now);
    // Drops a placeholder of an unreadable encrypted message when the real text of the same sender and
    // second is there too; then later repeats of a message (sender ignoring case, second and text).
    static std::vector<ChatLine> withoutReplacedPlaceholders(std::vector<ChatLine> lines);
    static std::vector<ChatLine> withoutRepeats(std::vector<ChatLine> lines);

    // For the browser. A conversation as found under the log folder, in the listing's order.
    struct Conversation {
        std::string account;
        std::string title;
        std::string folder;
        bool operator==(const Conversation&) const = default;
    };
    static std::vector<Conversation> conversations(const std::string& folder);
    // The day files ("txt" and "vlog") of a conversation's folder, in the listing's order.
    static std::vector<std::string> dayFiles(const std::string& folder);
    // A day as the browser shows it: a plain file with bytes that aren't UTF-8 replaced, a sealed one
    // opened; nothing when it can't be read or opened.
    static std::optional<std::string> dayText(const std::string& path);
};

} // namespace velmorin
