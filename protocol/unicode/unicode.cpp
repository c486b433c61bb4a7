#include "protocol/unicode/unicode.hpp"
#include "protocol/unicode/first_scalar.hpp"

#include <algorithm>
#include <array>
#include <unicode/brkiter.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/ustring.h>
#include <unicode/utf8.h>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>

namespace velmorin::unicode {
namespace {

const icu::Normalizer2& nfcNormalizer() {
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || normalizer == nullptr) {
        throw std::runtime_error("ICU has no NFC data");
    }
    return *normalizer;
}

bool isAscii(std::string_view text) {
    for (unsigned char c : text) {
        if (c >= 0x80) {
            return false;
        }
    }
    return true;
}

icu::UnicodeString toUnicodeString(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

// Each scalar in turn, a malformed sequence read as U+FFFD, until `each` returns false.
template <class Each> void forEachScalar(std::string_view text, Each each) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT_OR_FFFD(bytes, i, length, c);
        if (!each(static_cast<char32_t>(c))) {
            return;
        }
    }
}

std::string toStdString(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

} // namespace

bool isValidUtf8(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c;
        U8_NEXT(bytes, i, length, c);
        if (c < 0) {
            return false;
        }
    }
    return true;
}

std::string nfc(std::string_view text) {
    if (isAscii(text) || !isValidUtf8(text)) {
        return std::string(text);
    }
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString normalized = nfcNormalizer().normalize(toUnicodeString(text), status);
    if (U_FAILURE(status)) {
        return std::string(text);
    }
    return toStdString(normalized);
}

bool isNfc(std::string_view text) {
    if (isAscii(text)) {
        return true;
    }
    UErrorCode status = U_ZERO_ERROR;
    const bool result = nfcNormalizer().isNormalized(toUnicodeString(text), status);
    return U_SUCCESS(status) && result;
}

bool canonicallyEqual(std::string_view a, std::string_view b) {
    if (a == b) {
        return true;
    }
    if (isAscii(a) && isAscii(b)) {
        return false;
    }
    return nfc(a) == nfc(b);
}

std::size_t canonicalHash(std::string_view text) {
    if (isNfc(text)) {
        return std::hash<std::string_view>{}(text);
    }
    return std::hash<std::string>{}(nfc(text));
}

std::u32string scalars(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    forEachScalar(text, [&](char32_t c) {
        out.push_back(c);
        return true;
    });
    return out;
}

char32_t firstScalar(std::string_view text) {
    char32_t first = U'\0';
    forEachScalar(text, [&](char32_t c) {
        first = c;
        return false;
    });
    return first;
}

std::string fromScalar(char32_t scalar) {
    char buffer[4];
    int32_t length = 0;
    UBool error = false;
    U8_APPEND(reinterpret_cast<uint8_t*>(buffer), length, 4, static_cast<UChar32>(scalar), error);
    if (error) {
        return "\xEF\xBF\xBD";
    }
    return std::string(buffer, static_cast<std::size_t>(length));
}

std::string fromScalars(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        out += fromScalar(c);
    }
    return out;
}

std::size_t scalarCount(std::string_view text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80) {
            ++count;
        }
    }
    return count;
}

std::u16string toUtf16(std::string_view text) {
    icu::UnicodeString u = toUnicodeString(text);
    return std::u16string(reinterpret_cast<const char16_t*>(u.getBuffer()),
                          static_cast<std::size_t>(u.length()));
}

std::string fromUtf16(std::u16string_view text) {
    icu::UnicodeString u(reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()));
    return toStdString(u);
}

std::size_t utf16Length(std::string_view text) {
    std::size_t count = 0;
    forEachScalar(text, [&](char32_t c) {
        count += c > 0xFFFF ? 2 : 1;
        return true;
    });
    return count;
}

namespace {

// How a scalar takes part in the cluster rules, for the quick pass over the texts most lines are made
// of: letters, digits, punctuation and symbols with any number of combining marks, and controls.
enum class Joining {
    // Starts a cluster, as every scalar does that no rule joins to the one before.
    starts,
    // Joins the cluster before it (Extend, ZWJ, SpacingMark) unless a control ends that one.
    extends,
    // A cluster of its own (Control; CR and LF are looked at apart).
    control,
    // Takes part in a rule the quick pass doesn't follow: Prepend, regional indicators, Hangul
    // syllables, emoji sequences, and the scripts whose consonants join across a virama. Such a
    // text goes through the break rules whole.
    ruled,
};

Joining joiningOf(UChar32 scalar) {
    if (scalar < 0x80) {
        return scalar < 0x20 || scalar == 0x7F ? Joining::control : Joining::starts;
    }
    if (scalar >= 0x0300 && scalar <= 0x036F) {
        return Joining::extends; // the combining diacritical marks
    }
    if (scalar >= 0x0900 && scalar <= 0x0DFF) {
        return Joining::ruled; // Devanagari to Sinhala: conjuncts
    }
    switch (u_getIntPropertyValue(scalar, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_OTHER:
        return u_hasBinaryProperty(scalar, UCHAR_EXTENDED_PICTOGRAPHIC) ? Joining::ruled : Joining::starts;
    case U_GCB_CONTROL:
    case U_GCB_CR:
    case U_GCB_LF:
        return Joining::control;
    case U_GCB_EXTEND:
    case U_GCB_ZWJ:
    case U_GCB_SPACING_MARK:
        return Joining::extends;
    default:
        return Joining::ruled;
    }
}

// The boundaries of a text none of whose scalars is `ruled`, up to the start of cluster `most` (the
// text's end when it has no more), in one pass and without the break rules; none for any other text
// (and for ill-formed UTF-8, which the break rules read their own way).
std::optional<std::vector<std::size_t>> quickBoundaries(std::string_view text, std::size_t most) {
    std::vector<std::size_t> boundaries;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    // The first scalar starts a cluster as if a control came before it.
    bool afterControl = true;
    bool afterCr = false;
    int32_t i = 0;
    while (i < length) {
        const auto start = static_cast<std::size_t>(i);
        UChar32 scalar;
        U8_NEXT(bytes, i, length, scalar);
        if (scalar < 0) {
            return std::nullopt;
        }
        const Joining joining = joiningOf(scalar);
        if (joining == Joining::ruled) {
            return std::nullopt;
        }
        const bool joins = (joining == Joining::extends && !afterControl) || (afterCr && scalar == '\n');
        if (!joins) {
            if (boundaries.size() == most) {
                boundaries.push_back(start);
                return boundaries;
            }
            boundaries.push_back(start);
        }
        afterControl = joining == Joining::control;
        afterCr = scalar == '\r';
    }
    boundaries.push_back(text.size());
    return boundaries;
}

// As quickBoundaries, through the break rules.
std::vector<std::size_t> ruledBoundaries(std::string_view text, std::size_t most) {
    std::vector<std::size_t> boundaries;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> it(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status)) {
        throw std::runtime_error("ICU has no character break rules");
    }
    UText* utext = utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status);
    it->setText(utext, status);
    for (int32_t pos = it->first(); pos != icu::BreakIterator::DONE; pos = it->next()) {
        boundaries.push_back(static_cast<std::size_t>(pos));
        if (boundaries.size() > most) {
            break;
        }
    }
    utext_close(utext);
    return boundaries;
}

// The boundaries up to the start of cluster `most`, or all of them.
std::vector<std::size_t> boundariesUpTo(std::string_view text, std::size_t most) {
    if (text.empty()) {
        return {0};
    }
    if (std::optional<std::vector<std::size_t>> quick = quickBoundaries(text, most)) {
        return std::move(*quick);
    }
    return ruledBoundaries(text, most);
}

} // namespace

std::vector<std::size_t> graphemeBoundaries(std::string_view text) {
    if (isAscii(text)) {
        // Every ASCII byte is a cluster of its own but for CR LF, so no break rules are needed.
        std::vector<std::size_t> boundaries;
        boundaries.reserve(text.size() + 1);
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (i == 0 || text[i - 1] != '\r' || text[i] != '\n') {
                boundaries.push_back(i);
            }
        }
        boundaries.push_back(text.size());
        return boundaries;
    }
    return boundariesUpTo(text, std::numeric_limits<std::size_t>::max());
}

bool eachByteIsACharacter(std::string_view text) {
    return std::all_of(text.begin(), text.end(),
                       [](char b) { return static_cast<unsigned char>(b) < 0x80 && b != '\r'; });
}

std::size_t graphemeCount(std::string_view text) {
    if (isAscii(text)) {
        // CR LF is the one ASCII pair that forms a single cluster.
        std::size_t count = text.size();
        for (std::size_t i = 1; i < text.size(); ++i) {
            if (text[i - 1] == '\r' && text[i] == '\n') {
                --count;
            }
        }
        return count;
    }
    return graphemeBoundaries(text).size() - 1;
}

std::string shortened(std::string_view text, std::size_t count) {
    std::string head = graphemePrefix(text, count);
    return head.size() < text.size() ? head + "\u2026" : head;
}

std::string graphemePrefix(std::string_view text, std::size_t count) {
    // Only the clusters up to the cut are looked for: a long text is cut after a few.
    const std::vector<std::size_t> boundaries = boundariesUpTo(text, count);
    if (count >= boundaries.size() || boundaries[count] >= text.size()) {
        return std::string(text);
    }
    return std::string(text.substr(0, boundaries[count]));
}

namespace {

// Most text is ASCII, which the readers of long lines ask of every byte: its answers are asked of
// the character tables once, not per character.
template <auto ask> auto asciiAnswer(char32_t scalar) {
    using Answer = decltype(ask(scalar));
    static const std::array<Answer, 0x80> answers = [] {
        std::array<Answer, 0x80> table{};
        for (char32_t c = 0; c < table.size(); ++c) {
            table[c] = ask(c);
        }
        return table;
    }();
    return answers[scalar];
}

GeneralCategory askedCategory(char32_t scalar) {
    switch (u_charType(static_cast<UChar32>(scalar))) {
    case U_UPPERCASE_LETTER:
        return GeneralCategory::Lu;
    case U_LOWERCASE_LETTER:
        return GeneralCategory::Ll;
    case U_TITLECASE_LETTER:
        return GeneralCategory::Lt;
    case U_MODIFIER_LETTER:
        return GeneralCategory::Lm;
    case U_OTHER_LETTER:
        return GeneralCategory::Lo;
    case U_NON_SPACING_MARK:
        return GeneralCategory::Mn;
    case U_COMBINING_SPACING_MARK:
        return GeneralCategory::Mc;
    case U_ENCLOSING_MARK:
        return GeneralCategory::Me;
    case U_DECIMAL_DIGIT_NUMBER:
        return GeneralCategory::Nd;
    case U_LETTER_NUMBER:
        return GeneralCategory::Nl;
    case U_OTHER_NUMBER:
        return GeneralCategory::No;
    case U_CONNECTOR_PUNCTUATION:
        return GeneralCategory::Pc;
    case U_DASH_PUNCTUATION:
        return GeneralCategory::Pd;
    case U_START_PUNCTUATION:
        return GeneralCategory::Ps;
    case U_END_PUNCTUATION:
        return GeneralCategory::Pe;
    case U_INITIAL_PUNCTUATION:
        return GeneralCategory::Pi;
    case U_FINAL_PUNCTUATION:
        return GeneralCategory::Pf;
    case U_OTHER_PUNCTUATION:
        return GeneralCategory::Po;
    case U_MATH_SYMBOL:
        return GeneralCategory::Sm;
    case U_CURRENCY_SYMBOL:
        return GeneralCategory::Sc;
    case U_MODIFIER_SYMBOL:
        return GeneralCategory::Sk;
    case U_OTHER_SYMBOL:
        return GeneralCategory::So;
    case U_SPACE_SEPARATOR:
        return GeneralCategory::Zs;
    case U_LINE_SEPARATOR:
        return GeneralCategory::Zl;
    case U_PARAGRAPH_SEPARATOR:
        return GeneralCategory::Zp;
    case U_CONTROL_CHAR:
        return GeneralCategory::Cc;
    case U_FORMAT_CHAR:
        return GeneralCategory::Cf;
    case U_SURROGATE:
        return GeneralCategory::Cs;
    case U_PRIVATE_USE_CHAR:
        return GeneralCategory::Co;
    default:
        return GeneralCategory::Cn;
    }
}

bool askedWhiteSpace(char32_t scalar) {
    return u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_WHITE_SPACE);
}

} // namespace

GeneralCategory generalCategory(char32_t scalar) {
    return scalar < 0x80 ? asciiAnswer<askedCategory>(scalar) : askedCategory(scalar);
}

bool isWhiteSpace(char32_t scalar) {
    return scalar < 0x80 ? asciiAnswer<askedWhiteSpace>(scalar) : askedWhiteSpace(scalar);
}

std::string lowercased(std::string_view text) {
    return toStdString(toUnicodeString(text).toLower(icu::Locale::getRoot()));
}

std::string uppercased(std::string_view text) {
    return toStdString(toUnicodeString(text).toUpper(icu::Locale::getRoot()));
}

std::string caseFolded(std::string_view text) {
    return toStdString(toUnicodeString(text).foldCase(U_FOLD_CASE_DEFAULT));
}

bool caseInsensitiveEqual(std::string_view a, std::string_view b) {
    if (a == b) {
        return true;
    }
    return nfc(caseFolded(nfc(a))) == nfc(caseFolded(nfc(b)));
}

} // namespace velmorin::unicode
