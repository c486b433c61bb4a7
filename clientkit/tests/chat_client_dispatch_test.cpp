// The dispatcher's routing: which server cases the session applies and which it leaves to the
// request that asked for them.
#include "clientkit/session/session_messages.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string_view>

namespace velmorin {
namespace {

// Answers that only the requesting call reads; arriving without a waiting request they are dropped.
constexpr std::string_view answersOnly[] = {
    "sent",          "warnSent",    "appRecords",  "challengeSent", "twoFactorSetup",
    "keysPublished", "keys",        "historyList", "historyChunk",  "historyBackup",
    "lockerPart",    "galleryItem", "ticket",      "mediaUploaded", "pushKey",
    "searchResults", "partner",     "adminData",   "adminDone",     "ok",
    "pong"};

TEST(ChatClientDispatch, AnswersOnlyCasesAreNeverApplied) {
    for (const std::string_view name : answersOnly) {
        EXPECT_FALSE(ChatClient::applies(name)) << name;
    }
}

TEST(ChatClientDispatch, EveryOtherCaseIsApplied) {
    for (const std::string_view name : ServerCases::names) {
        if (std::ranges::find(answersOnly, name) == std::end(answersOnly)) {
            EXPECT_TRUE(ChatClient::applies(name)) << name;
        }
    }
}

} // namespace
} // namespace velmorin
