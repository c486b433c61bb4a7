// The coding of the server set's encryption cases (see message_set_coding.hpp for why each family lives
// alone).
#include "protocol/wire/coding/message_set_coding.hpp"

namespace velmorin::coding {
VELMORIN_FAMILY_CODING(, ServerMessage, server::EncryptionCases);
} // namespace velmorin::coding
