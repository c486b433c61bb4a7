/*
 * Expands the code list into one array, built on the first call and shared afterwards.
 */
#include "protocol/wire/error_code.hpp"

namespace velmorin {

const std::array<ErrorCode, ErrorCode::count>& ErrorCode::all() {
#define VELMORIN_LIST_CODE(name) ErrorCode::name,
    static const std::array<ErrorCode, count> codes{VELMORIN_ERROR_CODES(VELMORIN_LIST_CODE)};
#undef VELMORIN_LIST_CODE
    return codes;
}

} // namespace velmorin
