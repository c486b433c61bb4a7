// LineCodec's entry points for the app-service sets; the framing itself is the shared one.
#include "protocol/wire/coding/frame_coding.hpp"
#include "protocol/wire/line_codec.hpp"

namespace velmorin {

std::string LineCodec::encode(const ServiceRequest& message, std::optional<int64_t> id) {
    return encodeFrame(message, id);
}

std::string LineCodec::encode(const ServiceMessage& message, std::optional<int64_t> re) {
    return encodeFrame(message, re);
}

Frame<ServiceRequest> LineCodec::decodeServiceRequest(std::string_view line) {
    return decodeFrame<ServiceRequest>(line);
}

Frame<ServiceMessage> LineCodec::decodeServiceMessage(std::string_view line) {
    return decodeFrame<ServiceMessage>(line);
}

} // namespace velmorin
