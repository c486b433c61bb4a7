// The coding of one message: a one-member object named after the case, built from the case's record.
#include "protocol/wire/client_message.hpp"
#include "protocol/wire/coding/message_set_coding.hpp"
#include "protocol/wire/server_message.hpp"

#include <gtest/gtest.h>

namespace velmorin {
namespace {

using coding::decodeMessage;
using coding::encodeMessage;
using nlohmann::json;

// A case without fields still needs an object as its value, though members inside it and unknown
// ones beside it are passed over. Null, an array or a number is an error at the case's name, not
// an empty result.
TEST(MessageCoding, CaseWithoutFieldsReadsFromAnyObjectOnly) {
    EXPECT_EQ(encodeMessage(ClientMessage{client::Ping{}}), json::parse(R"({"ping":{}})"));
    for (const char* text : {R"({"ping":{}})", R"({"ping":{"x":null,"y":[1]}})", R"({"id":3,"ping":{}})"}) {
        const auto message = decodeMessage<ClientMessage>(json::parse(text));
        // ASSERT, because the next line reads through the optional, which must not be empty.
        ASSERT_TRUE(message) << text;
        EXPECT_TRUE(std::holds_alternative<client::Ping>(*message)) << text;
    }
    for (const char* text : {R"({"ping":null})", R"({"ping":[]})", R"({"ping":1})"}) {
        try {
            decodeMessage<ClientMessage>(json::parse(text));
            FAIL() << text;
        } catch (const DecodeError& error) {
            EXPECT_EQ(error.kind(), DecodeError::Kind::wrongType) << text;
            EXPECT_EQ(error.pathText(), "ping") << text;
        }
    }
}

TEST(MessageCoding, AbsentOptionalsLeaveNoKeyAndNullReadsAsAbsent) {
    EXPECT_EQ(encodeMessage(ClientMessage{client::SetIcon{}}), json::parse(R"({"setIcon":{}})"));
    EXPECT_EQ(encodeMessage(ClientMessage{client::SetCustomStatus{}}),
              json::parse(R"({"setCustomStatus":{}})"));
    const auto message = decodeMessage<ClientMessage>(json::parse(R"({"setIcon":{"media":null}})"));
    EXPECT_FALSE(std::get<client::SetIcon>(*message).media.has_value());
}

// An optional list has three states: absent leaves out the key, empty writes [], and filled writes
// its elements. Absent and empty must not be merged.
TEST(MessageCoding, PresentEmptyListIsWrittenAsAnEmptyArray) {
    server::Welcome welcome{.name = "a", .number = 1, .avatar = "x", .motd = "", .server = "s"};
    EXPECT_FALSE(encodeMessage(ServerMessage{welcome})["welcome"].contains("capabilities"));
    welcome.capabilities = std::vector<std::string>{};
    EXPECT_EQ(encodeMessage(ServerMessage{welcome})["welcome"]["capabilities"], json::array());
}

TEST(MessageCoding, ErrorCodesAreOpenWordsAsBareStrings) {
    const auto message =
        decodeMessage<ServerMessage>(json::parse(R"({"error":{"message":"m","code":"newCode"}})"));
    const auto& error = std::get<server::Error>(*message);
    // A code that is not known in advance is kept as it came, so it can be written back unchanged.
    EXPECT_EQ(error.code, ErrorCode("newCode"));
    EXPECT_EQ(encodeMessage(*message), json::parse(R"({"error":{"code":"newCode","message":"m"}})"));
    // Each entry is pasted into the text as raw JSON, so "1" becomes a number and not a string.
    // Null counts as an absent code; the other three have the wrong type and throw.
    for (const char* code : {"1", "null", "{}", "[\"kicked\"]"}) {
        const auto text = std::string(R"({"signOnFailed":{"reason":"r","code":)") + code + "}}";
        if (std::string(code) == "null") {
            EXPECT_FALSE(
                std::get<server::SignOnFailed>(*decodeMessage<ServerMessage>(json::parse(text))).code);
        } else {
            EXPECT_THROW(decodeMessage<ServerMessage>(json::parse(text)), DecodeError) << text;
        }
    }
}

TEST(MessageCoding, OnlyOneCaseNameOfTheSetMakesAMessage) {
    // The other set's names and tags are passed over; two case names or none give no message.
    EXPECT_TRUE(decodeMessage<ServerMessage>(json::parse(R"({"re":1,"ping":{},"pong":{}})")));
    // Two case names give an empty result and no exception, so a caller has to test the optional
    // as well as catch DecodeError.
    EXPECT_FALSE(decodeMessage<ServerMessage>(json::parse(R"({"ok":{},"pong":{}})")));
    EXPECT_FALSE(decodeMessage<ClientMessage>(json::parse(R"({"welcome":{}})")));
    EXPECT_FALSE(decodeMessage<ServerMessage>(json::parse(R"({"ping":{}})")));
}

// Both sets have a typing case with a record of its own, so the same line yields to for one and
// from for the other; the type asked for decides.
TEST(MessageCoding, NamesThatBelongToBothSetsAreLookedUpInTheSetBeingRead) {
    const json line = json::parse(R"({"typing":{"to":"a","from":"b","isTyping":true}})");
    EXPECT_EQ(std::get<client::Typing>(*decodeMessage<ClientMessage>(line)).to, "a");
    EXPECT_EQ(std::get<server::Typing>(*decodeMessage<ServerMessage>(line)).from, "b");
}

TEST(CaseTable, NamesFollowDeclarationOrderAndMatchExactly) {
    EXPECT_EQ(ClientCases::names.front(), "register");
    EXPECT_TRUE(ClientCases::indexOf("ping").has_value());
    EXPECT_EQ(ClientCases::nameOf(ClientMessage{client::SignOn{}}), "signOn");
    EXPECT_EQ(ServerCases::indexOf("welcome"), 0u);
    EXPECT_TRUE(ServerCases::indexOf("pong").has_value());
    // Near misses: other case, a trailing space, nothing, a name of the client set, and a known
    // name with a letter added.
    for (const char* name : {"Welcome", "welcome ", "", "ping", "welcomeX"}) {
        EXPECT_FALSE(ServerCases::indexOf(name)) << name;
    }
    // Looking up each name must lead back to its own position, which also proves the names
    // distinct: a repeated one would give the same index for two positions.
    for (std::size_t i = 0; i < ClientCases::size; ++i) {
        EXPECT_EQ(ClientCases::indexOf(ClientCases::names[i]), i);
    }
}

} // namespace
} // namespace velmorin
