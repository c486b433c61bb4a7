// The cases of the account, encryption, locker, operator and app families: their key sets as the
// catalogue gives them, every case through the line codec and back with exactly those keys, and the
// rules that single cases add.
#include "protocol/tests/message_samples.hpp"
#include "protocol/wire/coding/message_coding.hpp"
#include "protocol/wire/line_codec.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <utility>

namespace velmorin {
namespace {

using nlohmann::json;
using testing::Filling;
using testing::ForEachCase;
using testing::SampleMaker;

// Each group's cases in order with their key sets: labels in field order, "?" after an optional one.
const std::vector<std::pair<std::string, std::string>> clientKeySets{
    {"getPushKey", ""},
    {"addPushSubscription", "endpoint p256dh auth"},
    {"removePushSubscription", "endpoint"},
    {"addAPNsToken", "token sandbox?"},
    {"removeAPNsToken", "token"},
    {"signOffDevice", "device"},
    {"changePassword", "password newPassword code?"},
    {"makeRecoveryCode", "password code?"},
    {"getClassicPassword", ""},
    {"makeClassicPassword", "password code?"},
    {"revokeClassicPassword", ""},
    {"noteProblem", "kind text"},
    {"reportNetworkMisses", "network protocol misses"},
    {"deleteAccount", "password code?"},
    {"getTwoFactor", ""},
    {"startTwoFactor", "password"},
    {"confirmTwoFactor", "code"},
    {"turnOffTwoFactor", "password code"},
    {"forgetDevice", "id"},
    {"getInvites", ""},
    {"createInvite", ""},
    {"cancelInvite", "code"},

    {"publishKeys", "keys"},
    {"getKeys", "name"},
    {"encryptedIM", "message"},
    {"ackEncrypted", "ids"},
    {"removeKeys", "device"},
    {"putHistory", "chunk"},
    {"listHistory", "since?"},
    {"getHistory", "id"},
    {"clearHistory", ""},
    {"setHistoryBackup", "wrapped?"},
    {"getHistoryBackup", ""},

    {"getLocker", ""},
    {"putLocker", "upload index count kind data"},
    {"getLockerPart", "kind id index"},
    {"removeFromLocker", "kind id"},
    {"shareToGallery", "kind id"},
    {"unshareFromGallery", "share"},
    {"getGalleryShares", ""},
    {"galleryItem", "share"},
    {"getFromGallery", "share"},
    {"uploadPart", "upload index count kind data"},

    {"report", "name reason note? evidence? room? share?"},
    {"adminQuery", "query"},
    {"adminAction", "action"},

    {"challenge", "to app game rated?"},
    {"getAppRecords", "name"},
    {"answerChallenge", "id accept"},
    {"cancelChallenge", "id"},
    {"getTicket", "app"},
};

const std::vector<std::pair<std::string, std::string>> serverKeySets{
    {"myInvites", "list remaining refillsAt"},
    {"recoveryCode", "code"},
    {"twoFactor", "on devices"},
    {"twoFactorSetup", "secret link"},
    {"rememberedDevice", "token"},
    {"recoveryNeeded", ""},
    {"classicPassword", "made? password? tocPort? oscarPort? ymsgPort? msnpPort?"},
    {"pushKey", "key"},
    {"devices", "list"},

    {"keysPublished", "device oneTimePrekeys fetchToken?"},
    {"keys", "name number devices"},
    {"encryptedIM", "message"},
    {"encryptedIMs", "list"},
    {"e2eDevicesChanged", "name number"},
    {"historyList", "chunks used quota"},
    {"historyChunk", "chunk"},
    {"historyBackup", "wrapped?"},

    {"locker", "items used quota"},
    {"lockerPart", "kind id hash index count data"},
    {"galleryShares", "items"},
    {"galleryItem", "item"},
    {"mediaUploaded", "media"},

    {"adminWaiting", "reports pictures inbox? gallery?"},
    {"hostMessage", "member message"},
    {"adminData", "data"},
    {"adminDone", "message codes?"},

    {"appRecords", "name apps"},
    {"challengeSent", "id expiresAt"},
    {"challenged", "id from fromNumber app game gameName expiresAt rated?"},
    {"challengeUpdate", "id state url? app? message?"},
    {"ticket", "app token expiresAt"},
};

// Runs f.template operator()<Row>() over the rows of these families, in order.
template <class F> void forEachClientCase(F&& f) {
    ForEachCase<client::AccountCases>::run(f);
    ForEachCase<client::EncryptionCases>::run(f);
    ForEachCase<client::LockerCases>::run(f);
    ForEachCase<client::OperatorCases>::run(f);
    ForEachCase<client::AppCases>::run(f);
}

template <class F> void forEachServerCase(F&& f) {
    ForEachCase<server::AccountCases>::run(f);
    ForEachCase<server::EncryptionCases>::run(f);
    ForEachCase<server::LockerCases>::run(f);
    ForEachCase<server::OperatorCases>::run(f);
    ForEachCase<server::AppCases>::run(f);
}

// A case's key set as the catalogue writes it: each label in field order, an optional one marked "?".
template <Record R> std::string keySet() {
    std::string text;
    forEachField<R>([&](const auto& f) {
        using F = typename std::remove_cvref_t<decltype(f)>::Type;
        text += (text.empty() ? "" : " ") + std::string(f.name) + (coding::isOptional<F> ? "?" : "");
    });
    return text;
}

// What the field tables say, in the same form as the expected lists.
template <class Each> std::vector<std::pair<std::string, std::string>> keySetsOf(Each each) {
    std::vector<std::pair<std::string, std::string>> found;
    each([&]<class Row>() { found.emplace_back(std::string(Row::name), keySet<typename Row::Type>()); });
    return found;
}

TEST(AccountOperatorsCatalogue, KeySetsAreTheCataloguesLabelsAndOptionals) {
    EXPECT_EQ(keySetsOf([](auto f) { forEachClientCase(f); }), clientKeySets);
    EXPECT_EQ(keySetsOf([](auto f) { forEachServerCase(f); }), serverKeySets);
}

// The names of a JSON object's members, joined by blanks, sorted.
std::string keysOf(const json& object) {
    std::string text;
    for (const auto& [key, value] : object.items()) {
        text += (text.empty() ? "" : " ") + key;
    }
    return text;
}

// The labels of a key set, sorted as the wire writes them; the optional ones only when asked for.
std::string labels(const std::string& keySet, bool withOptionals) {
    std::istringstream in(keySet);
    std::vector<std::string> labels;
    for (std::string label; in >> label;) {
        const bool optional = label.back() == '?';
        if (optional) {
            label.pop_back();
        }
        if (withOptionals || !optional) {
            labels.push_back(label);
        }
    }
    std::sort(labels.begin(), labels.end());
    std::string text;
    for (const auto& label : labels) {
        text += (text.empty() ? "" : " ") + label;
    }
    return text;
}

// A sample of every case goes through the line codec and back unchanged; required fields are always
// written and absent optionals leave no key.
template <class Message, class Each, class Decode>
void expectRoundTrips(Each each, const std::vector<std::pair<std::string, std::string>>& keySets,
                      Decode decode) {
    std::size_t position = 0;
    each([&]<class Row>() {
        const std::string& keySet = keySets.at(position++).second;
        for (const Filling filling : {Filling::everything, Filling::requiredOnly}) {
            const auto sample = SampleMaker(filling).make<typename Row::Type>();
            // Built in place: converting to a set weighs each case type against all the set's cases.
            const Message message(std::in_place_type<typename Row::Type>, sample);
            const std::string line = LineCodec::encode(message, 41);
            ASSERT_EQ(line.back(), '\n');
            const json object = json::parse(line);
            EXPECT_EQ(keysOf(object[std::string(Row::name)]), labels(keySet, filling == Filling::everything))
                << line;
            const auto frame = decode(std::string_view(line).substr(0, line.size() - 1));
            EXPECT_EQ(frame.tag, 41);
            ASSERT_TRUE(std::holds_alternative<typename Row::Type>(frame.message)) << Row::name;
            EXPECT_TRUE(std::get<typename Row::Type>(frame.message) == sample) << line;
        }
    });
    EXPECT_EQ(position, keySets.size());
}

TEST(AccountOperatorsCatalogue, EveryClientCaseRoundTrips) {
    expectRoundTrips<ClientMessage>([](auto f) { forEachClientCase(f); }, clientKeySets,
                                    [](std::string_view line) { return LineCodec::decodeClientFrame(line); });
}

TEST(AccountOperatorsCatalogue, EveryServerCaseRoundTrips) {
    expectRoundTrips<ServerMessage>([](auto f) { forEachServerCase(f); }, serverKeySets,
                                    [](std::string_view line) { return LineCodec::decodeServerFrame(line); });
}

} // namespace
} // namespace velmorin
