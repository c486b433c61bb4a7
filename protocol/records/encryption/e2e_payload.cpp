#include "protocol/records/encryption/e2e_payload.hpp"

#include "protocol/records/coding/json_coding.hpp"

namespace velmorin {

// The JSON library keeps object keys sorted by their bytes, writes compact output without indent,
// never escapes "/" and writes non-ASCII text as UTF-8: exactly the committed form.
std::string E2EPayload::encoded() const { return encodeRecord(*this).dump(); }

} // namespace velmorin
