// The server set's decoder for a value built in memory (see message_set_coding.hpp for why it lives alone).
#include "protocol/wire/coding/message_set_coding.hpp"

namespace velmorin::coding {
template std::optional<ServerMessage> decodeCase<ServerMessage, BuiltJson>(const std::string&, BuiltJson);
template std::optional<ServerMessage> decodeMessage<ServerMessage>(const nlohmann::json&);
} // namespace velmorin::coding
