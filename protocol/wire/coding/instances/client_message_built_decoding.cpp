// The client set's decoder for a value built in memory (see message_set_coding.hpp for why it lives alone).
#include "protocol/wire/coding/message_set_coding.hpp"

namespace velmorin::coding {
template std::optional<ClientMessage> decodeCase<ClientMessage, BuiltJson>(const std::string&, BuiltJson);
template std::optional<ClientMessage> decodeMessage<ClientMessage>(const nlohmann::json&);
} // namespace velmorin::coding
