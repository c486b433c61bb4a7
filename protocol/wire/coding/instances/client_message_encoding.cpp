// The client set's encoder (see message_set_coding.hpp for why it lives alone).
#include "protocol/wire/coding/message_set_coding.hpp"

namespace velmorin::coding {
template nlohmann::json encodeMessage<ClientMessage>(const ClientMessage&);
} // namespace velmorin::coding
