#pragma once
// The history section's content, the approval prompt's wording and order, and the backup phrase's
// grid, hint and restore button, as plain functions.
#include "clientkit/e2e/client/e2e_states.hpp"
#include "clientkit/session/models/encryption.hpp"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

namespace HistoryRules {

inline constexpr std::string_view header = "History on Velmorin";
QString footer();

enum class Content {
    // "Sign on to set up history on Velmorin."
    signOnFirst,
    // "This server doesn't keep history."
    notKept,
    // The toggle and "Set Up a Backup Phrase…".
    keeping,
    // The explanation, "Ask My Other Devices Again" and "Enter Backup Phrase…".
    waiting,
};
Content content(E2EHistoryState stage, bool signedOn);
// The one line of the two unavailable contents.
QString unavailableText(Content content);
// Which of the member's devices gave this one the history key in this run, so a key the member didn't
// expect can be traced to a device they can sign off; nothing when none did.
std::optional<QString> keyFromText(const std::optional<std::string>& device);

// The device asked about first: the lowest key by plain text comparison.
std::optional<std::pair<std::string, std::string>> firstToApprove(const DevicesToApprove& waiting);
// "Approve <name>?", "a new device" standing in when there is none.
QString approvalTitle(const std::optional<std::string>& name);
QString approvalMessage();

} // namespace HistoryRules

namespace PhraseRules {

// The words at each space, several spaces making no empty words.
std::vector<QString> gridWords(const QString& phrase);
struct Cell {
    int row;
    int column;
    bool operator==(const Cell&) const = default;
};
// Three to a row, numbered across before going down.
int gridRows(int words);
Cell cell(int position);

// Maximal runs of letters; anything else separates words.
int countWords(std::string_view typed);

struct Hint {
    enum class Kind { whole, counting, wrongWord };
    Kind kind;
    QString text;
    bool operator==(const Hint&) const = default;
};
Hint hint(std::string_view typed);
bool canRestore(std::string_view typed, bool working);

} // namespace PhraseRules
} // namespace velmorin
