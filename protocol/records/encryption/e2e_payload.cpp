#include "protocol/records/encryption/e2e_payload.hpp"

#include "protocol/records/encryption/json_text.hpp"

namespace velmorin {

// The JSON library keeps object keys sorted by their bytes, writes compact output without indent,
// never escapes "/" and writes non-ASCII text as UTF-8: exactly the committed form.
std::string E2EPayload::encoded() const {
    return coding::encodeJsonText(*this);
}

E2EPayload E2EPayload::decoded(std::string_view json) {
    return coding::decodeJsonText<E2EPayload>(json);
}

} // namespace velmorin
