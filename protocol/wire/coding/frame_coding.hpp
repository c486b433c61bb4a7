#pragma once
// LineCodec's generic frame operations. Everything at the level of the line and the top-level object
// lives here: the tag, the rule of exactly one message name, unknown names and every error text.
#include "protocol/records/coding/json_text.hpp"
#include "protocol/wire/coding/json_writer.hpp"
#include "protocol/wire/coding/message_set_coding.hpp"
#include "protocol/wire/line_codec.hpp"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace velmorin {
namespace coding {

// The names in a "found" list: sorted, quoted as JSON strings, separated by a comma and a space.
std::string quotedNameList(const std::vector<const std::string*>& sortedNames);
// A decoding path as frame details write it: the keys from the message name down, joined by ".", a list
// element named "Index" and its position from 0.
std::string framePathText(const std::vector<DecodeError::PathItem>& path);
// The reason part of a malformed detail for a message whose fields did not decode.
std::string decodeFailureReason(const DecodeError& error);

} // namespace coding

template <MessageSet M> std::string LineCodec::encodeFrame(const M& message, std::optional<int64_t> tag) {
    nlohmann::json object = coding::encodeMessage(message);
    if (tag) {
        // The object's keys are sorted, so the tag takes its place among the names by itself.
        object[std::string(tagKey(MessageSetOf<M>::Cases::tagging))] = *tag;
    }
    return coding::writeLine(object);
}

template <MessageSet M> Frame<M> LineCodec::decodeFrame(std::string_view line) {
    // The document is ours alone and the parser rejects text that is not UTF-8, so the message takes
    // its texts as they are.
    std::optional<nlohmann::json> document = coding::readJsonText(line);
    if (!document || !document->is_object()) {
        throw FrameError::malformed(std::nullopt, "not a JSON object");
    }
    nlohmann::json& object = *document;
    const std::string_view key = tagKey(MessageSetOf<M>::Cases::tagging);

    std::optional<int64_t> tag;
    // The one message name and its value; the list of names is built only when there is not exactly one.
    const std::string* name = nullptr;
    nlohmann::json* body = nullptr;
    std::size_t nameCount = 0;
    auto& members = object.get_ref<nlohmann::json::object_t&>();
    for (auto& [member, value] : members) {
        if (member == key) {
            try {
                tag = coding::JsonCoder<int64_t>::decode(coding::ParsedJson{value});
            } catch (const DecodeError&) {
                throw FrameError::malformed(std::nullopt, "\"" + std::string(key) + "\" must be an integer");
            }
        } else {
            ++nameCount;
            name = &member;
            body = &value;
        }
    }
    if (nameCount != 1) {
        std::vector<const std::string*> names;
        for (const auto& [member, value] : members) {
            if (member != key) {
                names.push_back(&member);
            }
        }
        throw FrameError::malformed(tag, "expected exactly one message name, found " +
                                             coding::quotedNameList(names));
    }
    try {
        auto message = coding::decodeCase<M>(*name, coding::ParsedJson{*body});
        if (!message) {
            throw FrameError::unknownMessage(tag, *name);
        }
        return Frame<M>{tag, std::move(*message)};
    } catch (const DecodeError& error) {
        throw FrameError::malformed(tag, *name + ": " + coding::decodeFailureReason(error));
    }
}

} // namespace velmorin
