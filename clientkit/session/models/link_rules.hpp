#pragma once
// Which links the client acts on, and the words for one it won't: every link handed to it by another
// program or clicked in it either does something or says why not, with the link's own text shown as
// outside text (a name with controls, a 100,000-character link), never dropped without a word.
#include "protocol/records/sentence.hpp"

#include <string>
#include <string_view>
#include <variant>

class QUrl;

namespace velmorin::LinkRules {

inline constexpr std::string_view ownScheme = "velmorin";
// The longest screen name an add link may carry.
inline constexpr std::size_t longestAddName = 32;

QUrl parsed(std::string_view text);
// The first item of the path after the root, decoded; empty when there is none.
std::string firstPathItem(const QUrl& url);
// Letters, digits and underscores, 1 to longestAddName of them: a name a page offers is plain ASCII, so it
// can't pass for another member's look-alike name in another script.
bool isAddName(std::string_view name);

// The screen name an add-buddy link from another program adds, or why the link is refused. Of the
// service's own links only add links (and gallery links, looked at first) come from outside.
std::variant<std::string, Sentence> addName(std::string_view link);

// "Velmorin can't open this link: <why>"
Sentence refused(const Sentence& why);
// A scheme or a form of the service's own links the client doesn't take.
Sentence notTaken(std::string_view link);
// An app's address that isn't an https page, which the client won't hand to the desktop.
Sentence notSecure(std::string_view link);
// A file handed over that is neither a sound pack nor a skin.
Sentence fileNotTaken(std::string_view fileName);

} // namespace velmorin::LinkRules
