/*
 * Serialises a JSON tree in two passes over the same value: a walk that throws EncodeError at the
 * first number or text it rejects, then the library's dump. The walk has to come first, because on
 * bad UTF-8 the dump would throw the library's own exception type instead of EncodeError.
 */
#include "protocol/wire/coding/json_writer.hpp"

#include "protocol/records/coding/decode_error.hpp"
#include "protocol/unicode/unicode.hpp"

#include <cmath>
#include <vector>

namespace velmorin::coding {
namespace {

// Checked up front, iteratively, so that nothing is written half and nesting depth cannot exhaust the stack.
void checkWritable(const nlohmann::json& root) {
    std::vector<const nlohmann::json*> pending{&root};
    while (!pending.empty()) {
        const nlohmann::json& value = *pending.back();
        pending.pop_back();
        switch (value.type()) {
        case nlohmann::json::value_t::number_float:
            if (!std::isfinite(value.get<double>())) {
                throw EncodeError("number is not finite");
            }
            break;
        case nlohmann::json::value_t::string:
            if (!unicode::isValidUtf8(value.get_ref<const std::string&>())) {
                throw EncodeError("text is not valid UTF-8");
            }
            break;
        case nlohmann::json::value_t::object:
            for (const auto& [key, member] : value.get_ref<const nlohmann::json::object_t&>()) {
                if (!unicode::isValidUtf8(key)) {
                    throw EncodeError("key is not valid UTF-8");
                }
                // Only the member's value goes on the stack, so its key has to be checked here.
                pending.push_back(&member);
            }
            break;
        case nlohmann::json::value_t::array:
            for (const auto& element : value) {
                pending.push_back(&element);
            }
            break;
        case nlohmann::json::value_t::null:
        case nlohmann::json::value_t::boolean:
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        case nlohmann::json::value_t::binary:
        case nlohmann::json::value_t::discarded:
            break;
        }
    }
}

} // namespace

std::string writeLine(const nlohmann::json& value) {
    checkWritable(value);
    // Without an indent argument dump writes no line breaks and escapes those inside texts, so the
    // line feed added below is the only one, and a reader can split the stream at it.
    std::string line = value.dump();
    line += '\n';
    return line;
}

} // namespace velmorin::coding
