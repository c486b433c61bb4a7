// The cases of the account, encryption, locker, operator and app families: their key sets as the
// catalogue gives them. Every case's trip through the line codec with exactly those keys is in the files
// made from account_operators_round_trip_test.cpp.in.
#include "protocol/tests/account_operators_catalogue.hpp"

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace velmorin {
namespace testing {

// These tables hold the expected key sets of the client and server cases, and the helpers turn key
// sets and JSON objects into one comparable text. The round trips look a case up with keySetOf,
// expand it with labels and compare that with what keysOf reads from the wire. The test at the end
// goes the other way: it walks the case families, builds each key set from the record's field
// table and compares the whole result with the tables. That comparison goes by position, so the
// tables must follow the order of the families and of the cases inside them.
const KeySets accountOperatorsClientKeySets{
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

// The two directions need separate lists because a name can occur in both with different keys:
// galleryItem is "share" from the client and "item" from the server.
const KeySets accountOperatorsServerKeySets{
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

// nlohmann's default object keeps its members in a sorted map, so walking items() gives sorted
// names without a sort here. An empty object gives an empty text, which matches an empty key set.
std::string keysOf(const nlohmann::json& object) {
    std::string text;
    for (const auto& [key, value] : object.items()) {
        text += (text.empty() ? "" : " ") + key;
    }
    return text;
}

// For "password newPassword code?" this gives "code newPassword password" with the optionals and
// "newPassword password" without them.
std::string labels(const std::string& keySet, bool withOptionals) {
    std::istringstream in(keySet);
    std::vector<std::string> labels;
    for (std::string label; in >> label;) {
        // Reading with >> skips blanks and yields no empty word, so back() has a character to look
        // at. An empty key set leaves the loop unentered.
        const bool optional = label.back() == '?';
        if (optional) {
            label.pop_back();
        }
        if (withOptionals || !optional) {
            labels.push_back(label);
        }
    }
    // The mark is already gone here, so the sort sees bare labels. It compares bytes, as the JSON
    // object's map does, which makes the two texts comparable.
    std::sort(labels.begin(), labels.end());
    std::string text;
    for (const auto& label : labels) {
        text += (text.empty() ? "" : " ") + label;
    }
    return text;
}

// Takes the first entry with that name and returns a reference into the caller's list, so the
// result lives only as long as the list.
const std::string& keySetOf(const KeySets& keySets, std::string_view name) {
    const auto it =
        std::find_if(keySets.begin(), keySets.end(), [&](const auto& entry) { return entry.first == name; });
    if (it == keySets.end()) {
        // A case that is missing from the table ends its round trip with an exception that names
        // it, instead of being compared with an empty set.
        throw std::out_of_range("no key set for " + std::string(name));
    }
    return it->second;
}

} // namespace testing

namespace {

using testing::ForEachCase;

// Runs f.template operator()<Row>() over the rows of these families, in order.
template <class F> void forEachClientCase(F&& f) {
    // The callable is passed on as an lvalue, not forwarded, because the same one has to serve all
    // five runs.
    ForEachCase<client::AccountCases>::run(f);
    ForEachCase<client::EncryptionCases>::run(f);
    ForEachCase<client::LockerCases>::run(f);
    ForEachCase<client::OperatorCases>::run(f);
    ForEachCase<client::AppCases>::run(f);
}

// The same five families on the server's side, in the order of the blocks in the server table.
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
        // The "?" follows from the field's C++ type, so turning a member into an optional changes
        // the text. A required token and an optional sandbox give "token sandbox?".
        text += (text.empty() ? "" : " ") + std::string(f.name) + (coding::isOptional<F> ? "?" : "");
    });
    return text;
}

// What the field tables say, in the same form as the expected lists.
template <class Each> std::vector<std::pair<std::string, std::string>> keySetsOf(Each each) {
    std::vector<std::pair<std::string, std::string>> found;
    // Each row adds one pair, so the result keeps the order in which the families were walked.
    each([&]<class Row>() { found.emplace_back(std::string(Row::name), keySet<typename Row::Type>()); });
    return found;
}

// Comparing whole vectors catches a missing, extra or moved case as well as a changed label. The
// generic lambdas are there because a function template cannot itself be passed as an argument.
TEST(AccountOperatorsCatalogue, KeySetsAreTheCataloguesLabelsAndOptionals) {
    EXPECT_EQ(keySetsOf([](auto f) { forEachClientCase(f); }), testing::accountOperatorsClientKeySets);
    EXPECT_EQ(keySetsOf([](auto f) { forEachServerCase(f); }), testing::accountOperatorsServerKeySets);
}

} // namespace
} // namespace velmorin
