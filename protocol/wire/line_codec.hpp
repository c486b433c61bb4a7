#pragma once
// Frames: each message is one compact JSON object on one line, named by its single top-level key, with
// an optional integer tag under "id" (asking direction) or "re" (answering direction). LineCodec turns
// a message and tag into the bytes of a line and a line back into a tag and a message, or a FrameError.
#include "protocol/appservice/service_message.hpp"
#include "protocol/appservice/service_request.hpp"
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/coding/case_table.hpp"
#include "protocol/wire/frame_error.hpp"
#include "protocol/wire/server_message.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmorin {

// A decoded line: the tag (absent when the frame carried none) and the message.
template <class Message> struct Frame {
    std::optional<int64_t> tag;
    Message message;
};

struct LineCodec {
    static constexpr std::string_view requestKey = "id";
    static constexpr std::string_view replyKey = "re";
    // The limit of the client's receive buffer for the server connection.
    static constexpr int64_t maxIncomingLineBytes = 262'144;
    // The protocol's general line limit; no client code applies it.
    static constexpr int64_t maxLineBytes = 65'536;

    static constexpr std::string_view tagKey(Tagging tagging) {
        switch (tagging) {
        case Tagging::request:
            return requestKey;
        case Tagging::reply:
            return replyKey;
        }
        return {};
    }

    // One line, line feed included; the tag, when given, goes under "id". Throws EncodeError when a
    // value cannot be written as JSON (a number that is not finite).
    static std::string encode(const ClientMessage& message, std::optional<int64_t> id = std::nullopt);
    // The same for the answering direction; the tag goes under "re".
    static std::string encode(const ServerMessage& message, std::optional<int64_t> re = std::nullopt);

    // One line without its line feed to its "id" tag and message; throws FrameError.
    static Frame<ClientMessage> decodeClientFrame(std::string_view line);
    // One line to its "re" tag and message; throws FrameError.
    static Frame<ServerMessage> decodeServerFrame(std::string_view line);

    // The app-service sets, framed the same way: requests under "id", the server's messages under "re".
    // Defined beside the sets in appservice/.
    static std::string encode(const ServiceRequest& message, std::optional<int64_t> id = std::nullopt);
    static std::string encode(const ServiceMessage& message, std::optional<int64_t> re = std::nullopt);
    static Frame<ServiceRequest> decodeServiceRequest(std::string_view line);
    static Frame<ServiceMessage> decodeServiceMessage(std::string_view line);

    // The same for any message set; defined in coding/frame_coding.hpp, which a set's own .cpp
    // includes to instantiate them.
    template <MessageSet M> static std::string encodeFrame(const M& message, std::optional<int64_t> tag);
    template <MessageSet M> static Frame<M> decodeFrame(std::string_view line);
};

} // namespace velmorin
