#pragma once
// The check that a rule writes its sentence around outside text rather than joining the text into its
// words: made with a hostile value in place of each outside text, the sentence holds the app's own
// words whole as pieces of their own, shows them whole and in order however long the value, and no
// value can turn them around: an override, an isolate left open or right-to-left letters end with the
// value's own piece. What a copy gives is the sentence as sent.
#include "app/widgets/text/outside_text.hpp"

#include <QString>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace velmorin::testing {

// Values that push out, hide or turn the words around them when joined into a sentence by hand.
inline std::vector<std::string> sentenceBreakers() {
    return {std::string(10000, 'W'), "olleh\u202E", "\u2067abc", "\u05E9\u05DC\u05D5\u05DD",
            "Ada\u2028& Co\u009C hidden"};
}

// The app's words of a sentence, in order, the outside pieces left out.
inline std::vector<std::string> ownWords(const Sentence& sentence) {
    std::vector<std::string> words;
    for (const OutsideText::Piece& piece : OutsideText::pieces(sentence)) {
        if (!piece.outside && !piece.text.isEmpty()) {
            words.push_back(piece.text.toStdString());
        }
    }
    return words;
}

// Whether a shown line leaves a direction control open, so that it reaches what follows it.
inline bool leavesDirectionOpen(const QString& shown) {
    int open = 0;
    for (const QChar c : shown) {
        const char16_t unit = c.unicode();
        if (unit == 0x202A || unit == 0x202B || unit == 0x202D || unit == 0x202E) {
            return true;
        }
        if (unit >= 0x2066 && unit <= 0x2068) {
            ++open;
        } else if (unit == 0x2069 && --open < 0) {
            return true;
        }
    }
    return open != 0;
}

// `make` writes the sentence with the value given in place of each outside text; `words` are the app's
// own words it must keep whatever the value.
inline void expectWordsKept(const std::function<Sentence(const std::string&)>& make,
                            const std::vector<std::string>& words) {
    for (const std::string& value : sentenceBreakers()) {
        SCOPED_TRACE(value.substr(0, 12));
        const Sentence sentence = make(value);
        EXPECT_EQ(ownWords(sentence), words);
        const QString shown = OutsideText::shownSentence(sentence);
        int from = 0;
        for (const std::string& word : words) {
            const QString own = QString::fromStdString(word);
            const int at = static_cast<int>(shown.indexOf(own, from));
            EXPECT_GE(at, from) << word << " in " << shown.left(300).toStdString();
            from = at < 0 ? from : at + static_cast<int>(own.size());
        }
        EXPECT_FALSE(leavesDirectionOpen(shown)) << shown.left(300).toStdString();
        EXPECT_LT(shown.size(), 1000) << "a long value is cut on its own";
        EXPECT_NE(sentence.sent().find(value), std::string::npos) << "a copy gives the value as sent";
    }
}

} // namespace velmorin::testing
