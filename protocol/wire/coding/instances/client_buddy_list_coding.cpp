// The coding of the client set's buddy list cases (see message_set_coding.hpp for why each family lives
// alone).
#include "protocol/wire/coding/message_set_coding.hpp"

namespace velmorin::coding {
VELMORIN_FAMILY_CODING(, ClientMessage, client::BuddyListCases);
} // namespace velmorin::coding
