// The coding of the server set's operators cases (see message_set_coding.hpp for why each family lives
// alone).
#include "protocol/records/admin/admin_data_coding.hpp"
#include "protocol/wire/coding/message_set_coding.hpp"

namespace velmorin::coding {
VELMORIN_FAMILY_CODING(, ServerMessage, server::OperatorCases);
} // namespace velmorin::coding
