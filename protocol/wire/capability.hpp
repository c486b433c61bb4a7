#pragma once
// The words with which client and server tell each other at sign-on which parts of the protocol
// they speak. The set is open: capability lists are plain texts, and a word this client does not
// know stays in a list untested.
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

// Every word in wire order, "admin" last; one row per word.
// clang-format off
#define VELMORIN_CAPABILITIES(X) \
    X(buddies) \
    X(im) \
    X(typing) \
    X(away) \
    X(rooms) \
    X(scenes) \
    X(stats) \
    X(offline) \
    X(groups) \
    X(profiles) \
    X(directory) \
    X(renames) \
    X(safety) \
    X(buzz) \
    X(worlds) \
    X(media) \
    X(richText) \
    X(richSpans) \
    X(customStatus) \
    X(push) \
    X(topicRooms) \
    X(invites) \
    X(activity) \
    X(groupChats) \
    X(apps) \
    X(warnings) \
    X(icons) \
    X(newcomers) \
    X(challenges) \
    X(liveAlerts) \
    X(appActivity) \
    X(recovery) \
    X(invisible) \
    X(devices) \
    X(imHistory) \
    X(classicPasswords) \
    X(apns) \
    X(networkMisses) \
    X(twoFactor) \
    X(e2e) \
    X(history) \
    X(appearance) \
    X(locker) \
    X(gallery) \
    X(admin)
// clang-format on

namespace detail {
#define VELMORIN_LIST_CAPABILITY(word) std::string_view{#word},
inline constexpr std::array everyCapability{VELMORIN_CAPABILITIES(VELMORIN_LIST_CAPABILITY)};
#undef VELMORIN_LIST_CAPABILITY
static_assert(everyCapability.back() == "admin", "\"admin\" stays the last word");

constexpr auto capabilitiesWithoutAdmin() {
    std::array<std::string_view, everyCapability.size() - 1> words{};
    std::copy_n(everyCapability.begin(), words.size(), words.begin());
    return words;
}
} // namespace detail

struct Capability {
#define VELMORIN_DECLARE_CAPABILITY(word) static constexpr std::string_view word = #word;
    VELMORIN_CAPABILITIES(VELMORIN_DECLARE_CAPABILITY)
#undef VELMORIN_DECLARE_CAPABILITY

    // Every word except "admin", in wire order.
    static constexpr auto all = detail::capabilitiesWithoutAdmin();
    // What a server speaks when its welcome carries no list.
    static constexpr std::array<std::string_view, 7> assumedWhenUnspecified{buddies, im,     typing, away,
                                                                            rooms,   scenes, stats};
    // What this client advertises: every word, "admin" last. This client has the post-quantum
    // primitives on every system it runs on, so "e2e" is always among them.
    static constexpr auto advertised = detail::everyCapability;

    // The server's words as its welcome gives them: the assumed words when it gives no list.
    static std::vector<std::string> serverWords(const std::optional<std::vector<std::string>>& fromWelcome);
    // A plain, case-sensitive membership test.
    static bool lists(const std::vector<std::string>& words, std::string_view word);
    // The signed-on member is an operator exactly when the server's words hold "admin".
    static bool isOperator(const std::vector<std::string>& serverWords) {
        return lists(serverWords, admin);
    }
};

// The advertised list as it goes into signOn and register.
std::vector<std::string> advertisedCapabilities();

} // namespace velmorin
