// The server set's decoder for a value of a parsed line (see message_set_coding.hpp for why it lives alone).
#include "protocol/wire/coding/message_set_coding.hpp"

namespace velmorin::coding {
template std::optional<ServerMessage> decodeCase<ServerMessage, ParsedJson>(const std::string&, ParsedJson);
} // namespace velmorin::coding
