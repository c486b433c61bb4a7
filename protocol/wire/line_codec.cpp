/*
 * Writes messages as lines and reads lines back by handing each call to the encodeFrame or
 * decodeFrame template for its message set. The templates come from frame_coding.hpp, which is
 * included here so that callers need only the codec's own header. The functions in coding word the
 * failures: a list of names, a dotted path, and a short reason that may quote that path.
 */
#include "protocol/wire/line_codec.hpp"

#include "protocol/wire/coding/frame_coding.hpp"

namespace velmorin {

namespace coding {

std::string quotedNameList(const std::vector<const std::string*>& sortedNames) {
    std::string list = "[";
    for (const std::string* name : sortedNames) {
        // A size of 1 means only the bracket is there, so the first name gets no comma; no names
        // give [].
        if (list.size() > 1) {
            list += ", ";
        }
        // Written as a JSON string, so a name holding quotes or control characters stays readable.
        list += nlohmann::json(*name).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    }
    list += ']';
    return list;
}

// The steps misses, 0, kind read "misses.Index 0.kind"; an empty path gives empty text.
std::string framePathText(const std::vector<DecodeError::PathItem>& path) {
    // Every step is a name joined by "."; a list position reads "Index 2", as peers of the protocol
    // write it.
    std::string text;
    for (const DecodeError::PathItem& item : path) {
        if (!text.empty()) {
            text += '.';
        }
        if (const auto* name = std::get_if<std::string>(&item)) {
            text += *name;
        } else {
            text += "Index " + std::to_string(std::get<std::size_t>(item));
        }
    }
    return text;
}

std::string decodeFailureReason(const DecodeError& error) {
    switch (error.kind()) {
    case DecodeError::Kind::wrongType:
        return "wrong type for \"" + framePathText(error.path()) + "\"";
    case DecodeError::Kind::missingKey: {
        // A missing-key error must carry a path that ends in a name: back() needs an element, and
        // std::get throws on a list position.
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
