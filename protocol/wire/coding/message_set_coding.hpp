#pragma once
// The coding of the chat protocol's two message sets. Each set has hundreds of cases, so its encoder
// and decoders are instantiated once, each in a file of its own under instances/, and every other
// file only declares them: instantiating them wherever they are used costs gigabytes of compiler
// memory per file.
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/coding/message_coding.hpp"
#include "protocol/wire/server_message.hpp"

namespace velmorin::coding {

extern template nlohmann::json encodeMessage<ClientMessage>(const ClientMessage&);
extern template std::optional<ClientMessage> decodeCase<ClientMessage, BuiltJson>(const std::string&, BuiltJson);
extern template std::optional<ClientMessage> decodeCase<ClientMessage, ParsedJson>(const std::string&, ParsedJson);
extern template std::optional<ClientMessage> decodeMessage<ClientMessage>(const nlohmann::json&);

extern template nlohmann::json encodeMessage<ServerMessage>(const ServerMessage&);
extern template std::optional<ServerMessage> decodeCase<ServerMessage, BuiltJson>(const std::string&, BuiltJson);
extern template std::optional<ServerMessage> decodeCase<ServerMessage, ParsedJson>(const std::string&, ParsedJson);
extern template std::optional<ServerMessage> decodeMessage<ServerMessage>(const nlohmann::json&);

} // namespace velmorin::coding
