#pragma once
// The one way a window says how many of a kind the session's bounds let go, under the rows the kind
// would have had: "and 5 more invitations were let go", a line for each kind, in the placeholder colour.
// A window names its kinds and their counts; the words and the look are this note's.
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QString;
class QWidget;

namespace velmorin::LetGoNote {

// How many of a kind went, and the kind's words for one and for many ("invitation was", "invitations were").
struct Count {
    uint64_t count;
    std::string_view one;
    std::string_view many;
};

// A line for each kind that lost any, in the order given; none when nothing went.
std::optional<std::string> text(std::initializer_list<Count> counts);
// A caption for under a list, hidden until something went.
QLabel* make(const QString& objectName, QWidget* parent);
// The note shows the words for `counts` while `shown` (its list is) and anything went; hidden otherwise.
void show(QLabel& note, std::initializer_list<Count> counts, bool shown = true);

} // namespace velmorin::LetGoNote
