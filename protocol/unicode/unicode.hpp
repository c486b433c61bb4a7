#ifndef VELMORIN_PROTOCOL_UNICODE_UNICODE_HPP
#define VELMORIN_PROTOCOL_UNICODE_UNICODE_HPP
// Unicode services shared by the records and everything above them: the three length units
// (UTF-16 code units, grapheme clusters, scalars), normalisation, categories and case.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::unicode {

// True when the bytes are well-formed UTF-8 (no surrogates, no overlong forms).
bool isValidUtf8(std::string_view text);

// Canonical composition (NFC). Invalid UTF-8 is returned unchanged.
std::string nfc(std::string_view text);
bool isNfc(std::string_view text);

// Equality and hashing of canonically equivalent texts; identical bytes take a fast path.
bool canonicallyEqual(std::string_view a, std::string_view b);
std::size_t canonicalHash(std::string_view text);

// Scalars (code points).
std::u32string scalars(std::string_view text);
std::string fromScalars(std::u32string_view scalars);
std::string fromScalar(char32_t scalar);
std::size_t scalarCount(std::string_view text);

// UTF-16 view.
std::u16string toUtf16(std::string_view text);
std::string fromUtf16(std::u16string_view text);
std::size_t utf16Length(std::string_view text);

// Extended grapheme clusters ("characters" in every text limit).
std::size_t graphemeCount(std::string_view text);
// The first `count` clusters of the text (the whole text when it has fewer).
std::string graphemePrefix(std::string_view text, std::size_t count);
// At most `count` grapheme clusters of `text`, ending in an ellipsis when that cut it: a piece of outside
// text cut before it joins a sentence of the app's own words, so those words still show.
std::string shortened(std::string_view text, std::size_t count);
// Byte offsets where each cluster starts, plus the text's length at the end.
std::vector<std::size_t> graphemeBoundaries(std::string_view text);
// True when each byte of `text` is a cluster of its own and one UTF-16 unit, so that a reader of a
// long line needs no table of its clusters: ASCII without a CR (which a LF after it joins).
bool eachByteIsACharacter(std::string_view text);

// General categories, in the order of the Unicode Character Database's short names.
enum class GeneralCategory {
    Lu,
    Ll,
    Lt,
    Lm,
    Lo,
    Mn,
    Mc,
    Me,
    Nd,
    Nl,
    No,
    Pc,
    Pd,
    Ps,
    Pe,
    Pi,
    Pf,
    Po,
    Sm,
    Sc,
    Sk,
    So,
    Zs,
    Zl,
    Zp,
    Cc,
    Cf,
    Cs,
    Co,
    Cn
};
GeneralCategory generalCategory(char32_t scalar);
bool isWhiteSpace(char32_t scalar);

// Case, in the root locale.
std::string lowercased(std::string_view text);
std::string uppercased(std::string_view text);
std::string caseFolded(std::string_view text);
// Case-insensitive comparison of whole texts (full case folding, then canonical equivalence).
bool caseInsensitiveEqual(std::string_view a, std::string_view b);

} // namespace velmorin::unicode

#endif // VELMORIN_PROTOCOL_UNICODE_UNICODE_HPP
