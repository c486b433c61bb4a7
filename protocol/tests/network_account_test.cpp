/*
 * Checks how network accounts are made, named for display and for the keychain, and turned to and
 * from their stored JSON. Most decoding tests paste a few extra members onto one fixed account
 * with accountJson, then read it through readOne or decodeNetworkAccounts, so a case spells out
 * just the members it is about. Decoding is all or nothing for the list: a bad kind, port or flag
 * gives no accounts, while a status or network word that does not read falls back to its default.
 * The naming tests skip JSON and change fields on accounts from NetworkAccount::make.
 */
#include "protocol/records/outside/network_account.hpp"

#include "build_info.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace velmorin {
namespace {

// Upper case and with letters from A to F, so the lower-case test below has something to change
// and a form to come back to.
constexpr std::string_view id = "0A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9";

// The members text goes in straight after the port, so it must be empty or begin with a comma. It
// is not escaped or checked, which lets a case pass in values the decoder has to refuse.
std::string accountJson(const std::string& members) {
    return R"([{"id":")" + std::string(id) + R"(","screenName":"Moss","host":"h.example","port":5190)" +
           members + "}]";
}

// An empty result means the whole list failed to decode, so callers assert on it before reading a
// field. The account is returned by value and outlives the decoded list.
std::optional<NetworkAccount> readOne(const std::string& members) {
    const auto accounts = decodeNetworkAccounts(accountJson(members));
    if (!accounts) {
        return std::nullopt;
    }
    EXPECT_EQ(accounts->size(), 1U);
    return accounts->front();
}

TEST(NetworkAccount, NewAccountDefaults) {
    const NetworkAccount a = NetworkAccount::make("Moss Fern");
    const NetworkAccount b = NetworkAccount::make("Moss Fern");
    EXPECT_EQ(a.host, build_info::dedeHost);
    EXPECT_EQ(a.port, 5190);
    EXPECT_EQ(a.kind, AIMProtocol::oscar);
    EXPECT_TRUE(a.autoSignOn);
    EXPECT_EQ(a.status, NetworkStatus::velmorin());
    EXPECT_EQ(a.profile, "");
    EXPECT_TRUE(a.sendIcon);
    // 32 hex digits and four hyphens.
    EXPECT_EQ(a.id.size(), 36U);
    // Both accounts have the same screen name, so an id derived from the name alone would fail
    // here.
    EXPECT_NE(a.id, b.id);
    // New ids use upper-case hex, the same form a lower-case stored id is brought to on decoding,
    // so ids can be compared as plain text.
    EXPECT_EQ(a.id.find_first_of("abcdef"), std::string::npos) << a.id;
}

TEST(NetworkAccount, DerivedNames) {
    NetworkAccount dede = NetworkAccount::make("Moss Fern");
    std::string host(build_info::dedeHost);
    // The host is upper-cased to show that it is matched with the build's host without regard to
    // case. The cast to unsigned char is needed because std::toupper is undefined for a negative
    // char.
    for (char& c : host) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    dede.host = host;
    EXPECT_EQ(dede.serviceName(), "DEDE");
    // The screen name loses its space and its capitals here, while logName below keeps it as
    // typed.
    EXPECT_EQ(dede.keychainAccount(), "aim:mossfern@" + std::string(build_info::dedeHost));
    EXPECT_EQ(dede.logName(), "Moss Fern (DEDE)");

    NetworkAccount other = NetworkAccount::make("mossfern");
    other.host = "Chat.Example";
    other.port = 9898;
    other.kind = AIMProtocol::toc;
    // A host other than the build's own is shown as it was typed; just the keychain name puts it
    // in lower case.
    EXPECT_EQ(other.serviceName(), "Chat.Example");
    EXPECT_EQ(other.logName(), "mossfern (Chat.Example)");
    EXPECT_EQ(other.keychainAccount(), "aim:mossfern@chat.example");
    NetworkAccount spaced = other;
    spaced.screenName = "MOSS fern";
    spaced.port = 5190;
    EXPECT_EQ(spaced.keychainAccount(), other.keychainAccount());
}

// Two accounts on one host read apart by their protocol; one account alone, or two over one protocol
// (told apart by their screen names), show the service as it is.
TEST(NetworkAccount, TheServiceLabelNamesTheProtocolOnlyWhereTwoShareAHost) {
    // Each call makes a new account with its own id, so oscar and secondOscar are two accounts
    // although their name, host and protocol agree.
    const auto on = [](std::string host, AIMProtocol kind) {
        NetworkAccount account = NetworkAccount::make("Grace");
        account.host = std::move(host);
        account.kind = kind;
        return account;
    };
    const NetworkAccount oscar = on("127.0.0.1", AIMProtocol::oscar);
    const NetworkAccount toc = on("127.0.0.1", AIMProtocol::toc);
    const NetworkAccount elsewhere = on("chat.example", AIMProtocol::toc);
    const NetworkAccount secondOscar = on("127.0.0.1", AIMProtocol::oscar);
    const NetworkAccount dede = on(std::string(build_info::dedeHost), AIMProtocol::oscar);
    const NetworkAccount dedeToc = on("DEDE", AIMProtocol::toc);
    const struct {
        const NetworkAccount& account;
        std::vector<NetworkAccount> among;
        std::string label;
    } cases[] = {
        {oscar, {oscar}, "127.0.0.1"},
        {oscar, {}, "127.0.0.1"},
        {oscar, {oscar, toc}, "127.0.0.1 OSCAR"},
        {toc, {oscar, toc}, "127.0.0.1 TOC"},
        {toc, {oscar, toc, elsewhere}, "127.0.0.1 TOC"},
        {elsewhere, {oscar, toc, elsewhere}, "chat.example"},
        {oscar, {oscar, secondOscar}, "127.0.0.1"},
        // The DEDE login host and a host written "DEDE" both read as DEDE.
        {dede, {dede, dedeToc}, "DEDE OSCAR"},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(entry.account.serviceLabel(entry.among), entry.label) << entry.label;
    }
}

TEST(NetworkAccount, EveryStatusRoundTrips) {
    for (const NetworkStatus& status :
         {NetworkStatus::velmorin(), NetworkStatus::available(), NetworkStatus::away("out to lunch"),
          NetworkStatus::away(""), NetworkStatus::invisible()}) {
        NetworkAccount account = NetworkAccount::make("Moss");
        // These fields are moved off the defaults that NewAccountDefaults lists, so one that the
        // encoder dropped would come back as its default and break the equality below. The
        // velmorin status is the one value in the loop that equals its default.
        account.status = status;
        account.kind = AIMProtocol::toc;
        account.profile = "hi";
        account.sendIcon = false;
        account.autoSignOn = false;
        const std::string text = encodeNetworkAccounts({account});
        const auto back = decodeNetworkAccounts(text);
        ASSERT_TRUE(back) << text;
        ASSERT_EQ(back->size(), 1U);
        EXPECT_EQ(back->front(), account) << text;
        // Equal accounts must hash alike, or an unordered container would miss an account that was
        // stored and read back.
        EXPECT_EQ(std::hash<NetworkAccount>{}(back->front()), std::hash<NetworkAccount>{}(account));
    }
    // The stored form names every field and writes the status as its one case key.
    const auto stored =
        nlohmann::json::parse(encodeNetworkAccounts({*readOne(R"(,"status":{"away":{"_0":"x"}})")}));
    // The input gave five members: id, screenName, host, port and status. The other five are
    // written out with their defaults instead of being left out.
    EXPECT_EQ(stored[0].size(), 10U);
    EXPECT_EQ(stored[0]["status"], nlohmann::json::parse(R"({"away":{"_0":"x"}})"));
    EXPECT_EQ(stored[0]["id"], std::string(id));
}

TEST(NetworkAccount, MissingOptionalKeysTakeTheirDefaults) {
    const auto account = readOne("");
    ASSERT_TRUE(account);
    EXPECT_EQ(account->status, NetworkStatus::velmorin());
    EXPECT_EQ(account->kind, AIMProtocol::oscar);
    EXPECT_TRUE(account->autoSignOn);
    EXPECT_TRUE(account->sendIcon);
    EXPECT_EQ(account->profile, "");
    // A lower-case stored id reads as the same UUID.
    std::string lower = accountJson("");
    // The keys and other values hold no capital from A to F, so this pass over the whole text
    // changes the id alone.
    for (char& c : lower) {
        c = (c >= 'A' && c <= 'F') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    const auto again = decodeNetworkAccounts(lower);
    ASSERT_TRUE(again);
    EXPECT_EQ(again->front().id, id);
}

// A status reads when exactly one known key is present and its value is an object; away also needs
// a text under "_0", which may be empty. Unknown keys are not counted, so "invisible" beside
// "extra" still reads, but two known keys are ambiguous and give the default.
TEST(NetworkAccount, StatusObjects) {
    const struct {
        const char* status;
        NetworkStatus expected;
    } cases[] = {
        {R"({"away":{"_0":""}})", NetworkStatus::away("")},
        {R"({"invisible":{},"extra":1})", NetworkStatus::invisible()},
        {R"({"available":{}})", NetworkStatus::available()},
        {R"({"busy":{}})", NetworkStatus::velmorin()},
        {R"({"available":{},"invisible":{}})", NetworkStatus::velmorin()},
        {R"({"away":{}})", NetworkStatus::velmorin()},
        {R"({"away":{"_0":5}})", NetworkStatus::velmorin()},
        {R"({"available":true})", NetworkStatus::velmorin()},
        {R"("away")", NetworkStatus::velmorin()},
    };
    for (const auto& c : cases) {
        const auto account = readOne(std::string(R"(,"status":)") + c.status);
        // The account itself must decode even when its status does not, unlike the fields in
        // OneUnreadableAccountFailsTheList.
        ASSERT_TRUE(account) << c.status;
        EXPECT_EQ(account->status, c.expected) << c.status;
    }
    EXPECT_TRUE(NetworkStatus::away("").isAway());
    EXPECT_FALSE(NetworkStatus::invisible().isAway());
}

TEST(NetworkAccount, OneUnreadableAccountFailsTheList) {
    // An optional key may be absent, but once present it must have the right type: null is no
    // substitute for a profile, nor 1 for a flag. The kind is case-sensitive, and a port must be a
    // whole number that fits in 16 bits, so 65536 is the first one too high.
    const char* unreadable[] = {
        R"(,"kind":"OSCAR")", R"(,"kind":5)",     R"(,"autoSignOn":"yes")", R"(,"profile":null)",
        R"(,"sendIcon":1)",   R"(,"port":65536)", R"(,"port":-1)",          R"(,"port":5190.5)",
    };
    for (const char* members : unreadable) {
        EXPECT_FALSE(decodeNetworkAccounts(accountJson(members))) << members;
    }
    // No id, an id that is not a UUID, and an object where the list should be.
    EXPECT_FALSE(decodeNetworkAccounts(R"([{"screenName":"a","host":"h","port":1}])"));
    EXPECT_FALSE(decodeNetworkAccounts(R"([{"id":"nope","screenName":"a","host":"h","port":1}])"));
    EXPECT_FALSE(decodeNetworkAccounts(R"({"id":"x"})"));
    // Two accounts, the second without a host: nothing is kept.
    const std::string two = "[" + accountJson("").substr(1, accountJson("").size() - 2) + R"(,{"id":")" +
                            std::string(id) + R"(","screenName":"b","port":1}])";
    // The first account reads well on its own, as MissingOptionalKeysTakeTheirDefaults shows, so
    // it is the second that makes the list fail.
    EXPECT_FALSE(decodeNetworkAccounts(two));
    // An unknown network word and unknown keys are ignored.
    const auto account = readOne(R"(,"network":"icq","color":"red","port2":7)");
    ASSERT_TRUE(account);
    // An unknown network falls back to aim, whereas an unknown kind fails the list.
    EXPECT_EQ(account->network, NetworkKind::aim);
}

TEST(NetworkAccount, Words) {
    EXPECT_EQ(AIMProtocols::from("toc"), AIMProtocol::toc);
    // Stored words are matched by exact case. The upper-case texts from label and name are for
    // display and cannot be passed back to from.
    EXPECT_EQ(AIMProtocols::from("TOC"), std::nullopt);
    EXPECT_EQ(AIMProtocols::defaultPort(AIMProtocol::toc), 9898);
    EXPECT_FALSE(AIMProtocols::canBeInvisible(AIMProtocol::toc));
    EXPECT_EQ(AIMProtocols::label(AIMProtocol::oscar), "OSCAR");
    EXPECT_EQ(NetworkKinds::from("aim"), NetworkKind::aim);
    EXPECT_EQ(NetworkKinds::from("AIM"), std::nullopt);
    EXPECT_EQ(NetworkKinds::name(NetworkKind::aim), "AIM");
}

} // namespace
} // namespace velmorin
