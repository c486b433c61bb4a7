/*
 * Decides what the history section, the approval alert and the backup phrase's grid, hint and
 * restore button say, as functions that hold no state and touch no widget. The history half turns
 * the session's stage and sign-on into a content, and its other functions word that content and
 * pick the device to ask about. The phrase half judges typed text by one test, whether it yields
 * an entropy, so the hint and the restore button agree.
 */
#include "app/encryption/history_rules.hpp"
#include "app/widgets/text/std_text.hpp"

#include "clientkit/e2e/history/e2e_history_crypto.hpp"
#include "clientkit/e2e/history/letters.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QStringList>

#include <algorithm>

namespace velmorin {

QString HistoryRules::footer() {
    return QStringLiteral(
        "Sealed on this computer with a key only your devices have: Velmorin can keep it, but can't "
        "read it. A new device gets the key when you approve it on one you already have.");
}

HistoryRules::Content HistoryRules::content(E2EHistoryState stage, bool signedOn) {
    // Being signed on matters just for the unavailable stage, where it tells a server without
    // history from a session that hasn't started.
    switch (stage) {
    case E2EHistoryState::unavailable:
        return signedOn ? Content::notKept : Content::signOnFirst;
    case E2EHistoryState::ready:
        return Content::keeping;
    case E2EHistoryState::waiting:
        return Content::waiting;
    }
    return Content::signOnFirst;
}

QString HistoryRules::unavailableText(Content content) {
    return content == Content::notKept ? QStringLiteral("This server doesn't keep history.")
                                       : QStringLiteral("Sign on to set up history on Velmorin.");
}

std::optional<QString> HistoryRules::keyFromText(const std::optional<std::string>& device) {
    if (!device) {
        return std::nullopt;
    }
    return QStringLiteral("This computer got the history key from ") + qs(*device) + u'.';
}

std::optional<std::pair<std::string, std::string>>
HistoryRules::firstToApprove(const DevicesToApprove& waiting) {
    // Kept in the order they came; asked about in the plain byte order of the keys.
    const auto first =
        std::min_element(waiting.begin(), waiting.end(),
                         [](const auto& one, const auto& other) { return one.first < other.first; });
    // An empty list gives end(), which must be caught before the key is read. With keys "b7" and
    // "a2" waiting in that order, "a2" is asked about first.
    if (first == waiting.end()) {
        return std::nullopt;
    }
    return std::pair<std::string, std::string>(first->first, first->second);
}

QString HistoryRules::approvalTitle(const std::optional<std::string>& name) {
    return QStringLiteral("Approve ") + qs(name.value_or("a new device")) + u'?';
}

QString HistoryRules::approvalMessage() {
    return QStringLiteral(
        "A new device signed on to your account. Approving it lets it read your history on Velmorin. "
        "If it wasn't you, don't approve it, and change your password.");
}

std::vector<QString> PhraseRules::gridWords(const QString& phrase) {
    std::vector<QString> words;
    for (const QString& word : phrase.split(u' ', Qt::SkipEmptyParts)) {
        words.push_back(word);
    }
    return words;
}

int PhraseRules::gridRows(int words) {
    // Rounds up, so a part-filled last row counts: 15 words give 17 / 3 = 5 rows, 16 give 18 / 3 =
    // 6, and none give 0.
    return (words + 2) / 3;
}

PhraseRules::Cell PhraseRules::cell(int position) {
    // Position counts from zero: 4 lands in row 1, column 1, the middle of the second row.
    return {position / 3, position % 3};
}

int PhraseRules::countWords(std::string_view typed) {
    int count = 0;
    bool inWord = false;
    for (const char32_t scalar : unicode::scalars(typed)) {
        const bool letter = E2EHistoryCrypto::isLetter(scalar);
        // A word is counted at its first letter, so "one  two" gives 2 and a word still being
        // typed already counts.
        if (letter && !inWord) {
            ++count;
        }
        inWord = letter;
    }
    return count;
}

PhraseRules::Hint PhraseRules::hint(std::string_view typed) {
    // The whole phrase is tested before any counting, so the count only explains a text that has
    // already failed.
    if (E2EHistoryCrypto::entropy(typed)) {
        return {Hint::Kind::whole, QStringLiteral("That's a whole phrase.")};
    }
    const int words = countWords(typed);
    if (words < static_cast<int>(E2EHistoryCrypto::phraseWords)) {
        // The 15 shown is written out apart from phraseWords, so a change to either has to be made
        // in both.
        return {Hint::Kind::counting, QString::number(words) + QStringLiteral(" of 15 words")};
    }
    return {Hint::Kind::wrongWord,
            QStringLiteral("One of these words isn't right: check each against what you wrote down.")};
}

bool PhraseRules::canRestore(std::string_view typed, bool working) {
    return !working && E2EHistoryCrypto::entropy(typed).has_value();
}

} // namespace velmorin
