#include "protocol/wire/line_codec.hpp"

#include "protocol/wire/coding/frame_coding.hpp"

namespace velmorin {

namespace coding {

std::string quotedNameList(const std::vector<const std::string*>& sortedNames) {
    std::string list = "[";
    for (const std::string* name : sortedNames) {
        if (list.size() > 1) {
            list += ", ";
        }
        // Written as a JSON string, so a name holding quotes or control characters stays readable.
        list += nlohmann::json(*name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    list += ']';
    return list;
}

std::string decodeFailureReason(const DecodeError& error) {
    switch (error.kind()) {
    case DecodeError::Kind::wrongType:
        return "wrong type for \"" + error.pathText() + "\"";
    case DecodeError::Kind::missingKey: {
        const auto& last = error.path().back();
        return "missing \"" + std::get<std::string>(last) + "\"";
    }
    case DecodeError::Kind::invalidValue:
        return "invalid";
    }
    return "invalid";
}

} // namespace coding

std::string LineCodec::encode(const ClientMessage& message, std::optional<int64_t> id) {
    return encodeFrame(message, id);
}

std::string LineCodec::encode(const ServerMessage& message, std::optional<int64_t> re) {
    return encodeFrame(message, re);
}

Frame<ClientMessage> LineCodec::decodeClientFrame(std::string_view line) {
    return decodeFrame<ClientMessage>(line);
}

Frame<ServerMessage> LineCodec::decodeServerFrame(std::string_view line) {
    return decodeFrame<ServerMessage>(line);
}

} // namespace velmorin
