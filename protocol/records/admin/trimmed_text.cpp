/*
 * Trims by whole scalars, not bytes, because white space outside ASCII takes several bytes in
 * UTF-8.
 */
#include "protocol/records/admin/trimmed_text.hpp"

#include "protocol/unicode/unicode.hpp"

namespace velmorin {

std::string trimmedWhiteSpace(std::string_view text) {
    const std::u32string scalars = unicode::scalars(text);
    std::size_t first = 0;
    std::size_t last = scalars.size();
    while (first < last && unicode::isWhiteSpace(scalars[first])) {
        ++first;
    }
    // For text that is all white space, first has already reached last, so the result is empty.
    while (last > first && unicode::isWhiteSpace(scalars[last - 1])) {
        --last;
    }
    return unicode::fromScalars(std::u32string_view(scalars).substr(first, last - first));
}

} // namespace velmorin
