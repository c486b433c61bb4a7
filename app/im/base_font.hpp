#pragma once
// The typefaces behind the style's font words, and the character formats of styled runs. Sizes are
// in the shell's unit (device-independent pixels), the unit of every other text style.
#include "clientkit/text/styled_text.hpp"

#include <QFont>
#include <QTextCharFormat>

#include <optional>
#include <string>
#include <vector>

class QTextCursor;

namespace velmorin::StyledText {

enum class LogScale { ignored, applied };

// "serif", "comic", "mono" and "script" name their typefaces ("script" at 1.1 times the size); any
// other word or none is the skin's log font when one is set (scaled when asked), else the system font.
QFont baseFont(const std::optional<std::string>& word, double size, LogScale scale);

// The format of one run: its typeface, emphasis, colours and link.
QTextCharFormat charFormat(const Run& run);
// The same over the run's base font, already looked up.
QTextCharFormat charFormat(const Run& run, QFont font);
// Appends the runs at the cursor, each format merged over `base` (a run's own settings win).
void insertRuns(QTextCursor& cursor, const std::vector<Run>& runs, const QTextCharFormat& base = {});

} // namespace velmorin::StyledText
