#include "app/chatlogs/day_document.hpp"

#include "app/widgets/sizes/log_widths.hpp"
#include "app/widgets/text/exact_copy.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/text_direction.hpp"
#include "clientkit/text/message_cut.hpp"

#include <QTextCursor>
#include <QTextDocument>

#include <limits>
#include <string>
#include <vector>

namespace velmorin::DayDocument {
namespace {

QString utf8(std::string_view text) {
    return qs(text);
}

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

// A logged text drawn as the live log draws it: at most as long as the longest message, an ellipsis
// standing for the rest.
void writeText(QTextCursor& cursor, std::string_view text, const QTextCharFormat& format) {
    std::string drawn(text);
    std::optional<TextStyle> unstyled;
    MessageCut::toLongestMessage(drawn, unstyled);
    ExactCopy::insertCut(cursor, utf8(drawn), utf8(text.substr(drawn.size())), format);
}

// A system line the client wrote: its own words, and each outside piece among them on one line, cut
// when long, as the live log shows it.
void writeNoted(QTextCursor& cursor, const ChatLogReader::Parts& parts, const QTextCharFormat& format) {
    std::size_t at = 0;
    for (const TextSpan& span : parts.outside) {
        const auto from = static_cast<std::size_t>(span.from);
        const auto to = static_cast<std::size_t>(span.to);
        ExactCopy::insert(cursor, utf8(parts.text.substr(at, from - at)), format);
        ExactCopy::insertLine(cursor, utf8(parts.text.substr(from, to - from)), format,
                              span.said ? LogWidths::said : LogWidths::name);
        at = to;
    }
    ExactCopy::insert(cursor, utf8(parts.text.substr(at)), format);
}

} // namespace

void write(QTextCursor& cursor, const ChatLogsRules::DayPage& page, std::string_view path,
           std::string_view me, std::string_view buddy) {
    // The text takes the view's font as it is now and as a new look changes it; names are cut by the
    // width they take in it when written.
    const QTextCharFormat plain;
    if (page.state != ChatLogsRules::DayPage::State::shown) {
        ExactCopy::insert(cursor, utf8(ChatLogsRules::shownText(page, path)), plain);
        TextDirection::setOn(*cursor.document());
        return;
    }
    QTextCharFormat named;
    named.setFontWeight(QFont::Bold);
    QFont namedFont = cursor.document()->defaultFont();
    namedFont.setBold(true);
    const std::vector<std::string> lines = loggedLines(page);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // The first line of a day is its header, never a chat line: the app's words around the two
        // names, on one line. Any other sender of any length is recognised, since a line the writer made
        // names its sender before ": ".
        if (i == 0 && page.page == 0) {
            ExactCopy::insertLine(cursor, utf8(ChatLogReader::header(lines[i])), plain, headerShown,
                                  cursor.document()->defaultFont());
            ExactCopy::insert(cursor, QStringLiteral("\n"), plain);
            continue;
        }
        const auto parts = ChatLogReader::parts(lines[i], me, buddy, std::numeric_limits<std::size_t>::max());
        ExactCopy::insert(cursor, utf8(parts.stamp) + utf8(parts.lead), plain);
        if (!parts.sender.empty()) {
            ExactCopy::insertLine(cursor, utf8(parts.sender), named, LogWidths::name, namedFont);
        }
        ExactCopy::insert(cursor, utf8(parts.between), plain);
        if (parts.outside.empty()) {
            const int written = cursor.position();
            writeText(cursor, parts.text, plain);
            TextDirection::writtenAfterWords(cursor, written);
        } else {
            writeNoted(cursor, parts, plain);
        }
        ExactCopy::insert(cursor, QStringLiteral("\n"), plain);
    }
    TextDirection::setOn(*cursor.document());
}

} // namespace velmorin::DayDocument
