#include "clientkit/chatlogs/system_line_shapes.hpp"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace velmorin::SystemLineShapes {
namespace {

// A shape: the client's words, with one outside piece between each two. The first and last words may be
// empty, for a sentence that begins or ends with a name. A name may hold another sentence's words, so
// the shapes that end in the client's words come first, and of those that end in a name the longer
// first: the words a line ends with say the most about which sentence it is. What stands after words that
// end in "#" is the client's own number of an account, not an outside piece: digits, a minus sign first
// at most. What stands after words that end in ": " or ". " is what someone said (a reason, a topic).
using Shape = std::initializer_list<std::string_view>;
const std::array<Shape, 30> shapes{{
    // A room's own lines.
    {"", " has joined the room"},
    {"", " has left the room"},
    {"This room is now called ", "."},
    // A member's new name in an IM.
    {"", " is now known as ", "."},
    // A group chat's lines.
    {"", " joined"},
    {"", " left"},
    {"", " said no thanks"},
    {"", " invited someone"},
    {"", " cleared the chat's name"},
    {"", " named the chat \u201C", "\u201D"},
    // A buzz, received and sent.
    {"", ": BUZZ!!!"},
    {"You buzzed ", "!"},
    // Challenges.
    {"You challenged ", " to ", ". Waiting for an answer\u2026"},
    {"", " challenged you to ", "."},
    {"You turned down ", "'s ", " challenge."},
    // A sender who isn't the buddy of that name the member knows (their numbers among the pieces).
    {"This isn't the ", " you know. Your buddy ", " changed their name to ", " (#",
     "). This message is from a different account, #", "."},
    {"This isn't the ", " you know. Your buddy ", " changed their name to ", " (#",
     "). This message is from a different account."},
    {"This ", " (#", ") is a different account from the ", " you've talked to before (#", ")."},
    {"The server says the account that went by ", " before is now ", " (#",
     "). This message is from a different account, #", "."},
    {"The server says the account that went by ", " before is now ", " (#",
     "). This message is from a different account."},
    // Encryption notes.
    {"A message from ", " couldn't be decrypted on this device."},
    {"", " added a device (", "). Their safety number changed."},
    {"", " removed a device (", ")."},
    // Those that end in a name.
    {"You are in ", ". ", ""},
    {"You are in ", ". "},
    {"Random Chat matched you with ", ".", ""},
    {"Couldn't challenge ", ": ", ""},
    {"not delivered: ", ""},
    {"", " is now known as ", ""},
    {"", " invited ", ""},
}};

// The outside pieces of a text of this shape, each at least a byte; none when it isn't of the shape.
std::vector<TextSpan> piecesOf(std::string_view text, const Shape& shape) {
    const std::string_view first = *shape.begin();
    const std::string_view last = *(shape.end() - 1);
    if (text.size() < first.size() + last.size() || !text.starts_with(first) || !text.ends_with(last)) {
        return {};
    }
    // The pieces and the words between them stand between the first words and the last.
    const std::string_view inner = text.substr(0, text.size() - last.size());
    std::vector<TextSpan> pieces;
    std::size_t at = first.size();
    for (auto word = shape.begin() + 1; word != shape.end() - 1; ++word) {
        const std::size_t found = inner.find(*word, at + 1);
        if (found == std::string_view::npos) {
            return {};
        }
        pieces.push_back({.from = static_cast<int64_t>(at), .to = static_cast<int64_t>(found)});
        at = found + word->size();
    }
    if (at >= inner.size()) {
        return {};
    }
    pieces.push_back({.from = static_cast<int64_t>(at), .to = static_cast<int64_t>(inner.size())});
    std::vector<TextSpan> outside;
    for (std::size_t index = 0; index < pieces.size(); ++index) {
        const std::string_view before = *(shape.begin() + static_cast<std::ptrdiff_t>(index));
        if (!before.ends_with('#')) {
            outside.push_back(pieces[index]);
            outside.back().said = before.ends_with(": ") || before.ends_with(". ");
            continue;
        }
        std::string_view number =
            text.substr(static_cast<std::size_t>(pieces[index].from),
                        static_cast<std::size_t>(pieces[index].to - pieces[index].from));
        if (number.starts_with('-')) {
            number.remove_prefix(1);
        }
        if (number.empty() ||
            !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return {};
        }
    }
    return outside;
}

} // namespace

std::vector<TextSpan> outsidePieces(std::string_view text) {
    for (const Shape& shape : shapes) {
        std::vector<TextSpan> pieces = piecesOf(text, shape);
        if (!pieces.empty()) {
            return pieces;
        }
    }
    return {};
}

} // namespace velmorin::SystemLineShapes
