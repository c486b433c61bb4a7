/*
 * Words a caption from counts and keeps it in a label: make builds the label hidden, and each
 * later show rewrites it from the counts and settles whether it is seen.
 */
#include "app/widgets/text/let_go_note.hpp"

#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/text_lines.hpp"
#include "app/widgets/text/wrapping_label.hpp"

#include <QLabel>
#include <QPalette>

#include <string>

namespace velmorin::LetGoNote {

std::optional<std::string> text(std::initializer_list<Count> counts) {
    std::string note;
    for (const Count& kind : counts) {
        if (kind.count == 0) {
            continue;
        }
        // The break goes before every line but the first, so a skipped kind leaves no blank one:
        // counts 2, 0 and 1 give two lines, the last with the singular words.
        note += (note.empty() ? "" : "\n") + std::string("and ") + std::to_string(kind.count) + " more " +
                std::string(kind.count == 1 ? kind.one : kind.many) + " let go";
    }
    return note.empty() ? std::nullopt : std::optional(note);
}

QLabel* make(const QString& objectName, QWidget* parent) {
    auto* note = new WrappingLabel(QString(), parent);
    note->setObjectName(objectName);
    note->setTextFormat(Qt::PlainText);
    note->setWordWrap(true);
    note->setMostLines(TextLines::mostShownLines);
    TextStyles::give(*note, TextRole::caption);
    note->setForegroundRole(QPalette::PlaceholderText);
    note->setContentsMargins(8, 0, 8, 4);
    note->hide();
    return note;
}

void show(QLabel& note, std::initializer_list<Count> counts, bool shown) {
    const std::optional<std::string> words = text(counts);
    // With nothing let go the label keeps its earlier words, unseen, since it is hidden below.
    if (words) {
        PlainByDefault::setShownText(note, qs(*words));
    }
    note.setVisible(shown && words);
}

} // namespace velmorin::LetGoNote
