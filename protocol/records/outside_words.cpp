/*
 * Compares, hashes and encodes outside text from its stored bytes, leaving Unicode work to the
 * unicode helpers.
 */
#include "protocol/records/outside_words.hpp"

#include "protocol/records/coding/json_coding.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

namespace velmorin {

bool OutsideWords::canonicallyEqual(const OutsideWords& other) const {
    return unicode::canonicallyEqual(bytes_, other.bytes_);
}

// Goes with canonicallyEqual, as hash() goes with the bytewise operator==; a table must not mix
// the pairs.
std::size_t OutsideWords::canonicalHash() const {
    return unicode::canonicalHash(bytes_);
}

} // namespace velmorin

namespace velmorin::coding {

nlohmann::json outsideWordsJson(const OutsideWords& value) {
    return JsonCoder<std::string>::encode(utf8Of(value));
}

} // namespace velmorin::coding
