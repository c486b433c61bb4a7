/*
 * Sorts a server host into one of two network words. The one-argument form passes the build's
 * configured domain to the other form, which normalizes both names before comparing them, so
 * letter case and outer dots don't matter.
 */
#include "protocol/records/outside/network_miss.hpp"

#include "protocol/unicode/unicode.hpp"

#include "build_info.hpp"

namespace velmorin {
namespace {

std::string normalizedHost(std::string_view host) {
    std::string lowered = unicode::lowercased(host);
    const auto first = lowered.find_first_not_of('.');
    if (first == std::string::npos) {
        return {};
    }
    const auto last = lowered.find_last_not_of('.');
    return lowered.substr(first, last - first + 1);
}

} // namespace

std::string_view NetworkMiss::network(std::string_view host) {
    return network(host, build_info::dedeHost);
}

std::string_view NetworkMiss::network(std::string_view host, std::string_view dedeDomain) {
    const std::string domain = normalizedHost(dedeDomain);
    // No domain configured: nothing is guessed, and an empty host must not match an empty domain.
    if (domain.empty()) {
        return other;
    }
    const std::string candidate = normalizedHost(host);
    if (candidate == domain) {
        return dede;
    }
    // The dot test keeps the match on a label boundary: with domain "ab", "x.ab" has '.' at index
    // 4 - 2 - 1 = 1 and matches, while "xab" doesn't.
    if (candidate.size() > domain.size() && candidate.ends_with(domain) &&
        candidate[candidate.size() - domain.size() - 1] == '.') {
        return dede;
    }
    return other;
}

} // namespace velmorin
