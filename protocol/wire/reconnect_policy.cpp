/*
 * Works out the wait by doubling, then the ceiling, then the random spread, and checks a refusal's
 * code against a fixed list.
 */
#include "protocol/wire/reconnect_policy.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace velmorin {

double ReconnectPolicy::delay(int64_t attempt, double random) const {
    // Only the upper end is limited: a negative attempt shortens the wait below base.
    const int64_t exponent = std::min<int64_t>(attempt, 30);
    double wait = std::pow(2.0, static_cast<double>(exponent)) * base;
    if (maximum < wait) {
        wait = maximum;
    }
    // With jitter 0.2 the factor runs from 0.8 to 1.2. Attempt 5 gives 32, is cut to 30 and ends
    // between 24 and 36, so the result can exceed `maximum`.
    const double factor = (jitter + jitter) * random + (1 - jitter);
    return wait * factor;
}

bool ReconnectPolicy::stopsReconnecting(const std::optional<ErrorCode>& code) {
    if (!code) {
        return false;
    }
    static const std::array<ErrorCode, 5> final{ErrorCode::signedOnElsewhere, ErrorCode::badCredentials,
                                                ErrorCode::banned, ErrorCode::suspended, ErrorCode::kicked};
    return std::find(final.begin(), final.end(), *code) != final.end();
}

} // namespace velmorin
