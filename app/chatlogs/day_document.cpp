#include "app/chatlogs/day_document.hpp"

#include "app/widgets/exact_copy.hpp"

#include <QTextCursor>
#include <QTextDocument>

#include <limits>
#include <string>
#include <vector>

namespace velmorin::DayDocument {
namespace {

QString utf8(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// The page's file lines as logged lines: a file line beginning with TAB continues the one before (its
// LF kept), as the writer breaks a text or name that holds a line break.
std::vector<std::string> loggedLines(const ChatLogsRules::DayPage& page) {
    std::vector<std::string> out;
    for (const std::optional<std::string>& line : page.lines) {
        const std::string_view text = line ? std::string_view(*line) : ChatLogsRules::unopenedLine;
        if (line && text.starts_with('\t') && !out.empty()) {
            out.back() += '\n';
            out.back() += text;
        } else {
            out.emplace_back(text);
        }
    }
    return out;
}

} // namespace

void write(QTextCursor& cursor, const ChatLogsRules::DayPage& page, std::string_view path, std::string_view me,
           std::string_view buddy) {
    // The text takes the view's font as it is now and as a new look changes it; names are cut by the
    // width they take in it when written.
    const QTextCharFormat plain;
    if (page.state != ChatLogsRules::DayPage::State::shown) {
        ExactCopy::insert(cursor, utf8(ChatLogsRules::shownText(page, path)), plain);
        return;
    }
    // A skin's face is named by its style ("Book"), which the view's font takes on and which would
    // hold a speaker to that face's weight.
    QTextCharFormat named;
    named.setFontWeight(QFont::Bold);
    named.setFontStyleName(QString());
    QFont namedFont = cursor.document()->defaultFont();
    namedFont.setStyleName(QString());
    namedFont.setBold(true);
    const std::vector<std::string> lines = loggedLines(page);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The first line of a day is its header, never a chat line: the app's words around the two
        // names, on one line. Any other sender of any length is recognised, since a line the writer made
        // names its sender before ": ".
        if (i == 0 && page.page == 0) {
            ExactCopy::insertLine(cursor, utf8(lines[i]), plain, headerShown, cursor.document()->defaultFont());
            ExactCopy::insert(cursor, QStringLiteral("\n"), plain);
            continue;
        }
        const auto parts = ChatLogReader::parts(lines[i], me, buddy, std::numeric_limits<std::size_t>::max());
        ExactCopy::insert(cursor, utf8(parts.stamp) + utf8(parts.lead), plain);
        if (!parts.sender.empty()) {
            ExactCopy::insertLine(cursor, utf8(parts.sender), named, nameShown, namedFont);
        }
        ExactCopy::insert(cursor, utf8(parts.between) + utf8(parts.text) + QLatin1Char('\n'), plain);
    }
}

} // namespace velmorin::DayDocument
