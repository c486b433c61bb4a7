#pragma once
// The character formats of a stretch of a document, run by run. Each block's line break counts as a
// character whose format is the next block's character format (what a character typed there takes),
// so styles read across line breaks as they were written.
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

#include <algorithm>
#include <vector>

namespace velmorin {

struct FormatRun {
    int start = 0;
    int end = 0;
    QTextCharFormat format;
};

inline std::vector<FormatRun> formatRuns(const QTextDocument& document, int from, int to) {
    std::vector<FormatRun> found;
    for (QTextBlock block = document.findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = std::max(fragment.position(), from);
            const int end = std::min(fragment.position() + fragment.length(), to);
            if (start < end) {
                found.push_back({start, end, fragment.charFormat()});
            }
        }
        const int separator = block.position() + block.length() - 1;
        if (block.next().isValid() && separator >= from && separator < to) {
            found.push_back({separator, separator + 1, block.next().charFormat()});
        }
    }
    return found;
}

} // namespace velmorin
