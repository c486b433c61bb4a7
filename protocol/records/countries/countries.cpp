/*
 * Turns a packed table of two-letter codes into a set built once, on first use, and derives a
 * code's flag by arithmetic on its letters after checking it against that set.
 */
#include "protocol/records/countries/countries.hpp"

#include "protocol/unicode/unicode.hpp"

namespace velmorin::Countries {
namespace {

constexpr std::string_view assigned =
    "AD AE AF AG AI AL AM AO AQ AR AS AT AU AW AX AZ BA BB BD BE BF BG BH BI BJ BL BM BN BO BQ BR BS BT BV "
    "BW BY BZ "
    "CA CC CD CF CG CH CI CK CL CM CN CO CR CU CV CW CX CY CZ DE DJ DK DM DO DZ EC EE EG EH ER ES ET FI FJ "
    "FK FM FO "
    "FR GA GB GD GE GF GG GH GI GL GM GN GP GQ GR GS GT GU GW GY HK HM HN HR HT HU ID IE IL IM IN IO IQ IR "
    "IS IT JE "
    "JM JO JP KE KG KH KI KM KN KP KR KW KY KZ LA LB LC LI LK LR LS LT LU LV LY MA MC MD ME MF MG MH MK ML "
    "MM MN MO "
    "MP MQ MR MS MT MU MV MW MX MY MZ NA NC NE NF NG NI NL NO NP NR NU NZ OM PA PE PF PG PH PK PL PM PN PR "
    "PS PT PW "
    "PY QA RE RO RS RU RW SA SB SC SD SE SG SH SI SJ SK SL SM SN SO SR SS ST SV SX SY SZ TC TD TF TG TH TJ "
    "TK TL TM "
    "TN TO TR TT TV TW TZ UA UG UM US UY UZ VA VC VE VG VI VN VU WF WS YE YT ZA ZM ZW";

} // namespace

const std::set<std::string, std::less<>>& codes() {
    static const std::set<std::string, std::less<>> set = [] {
        std::set<std::string, std::less<>> out;
        // Two letters and a space make the stride of 3, so every literal in the table but the last
        // must end in a space, or all later codes shift.
        for (std::size_t at = 0; at < assigned.size(); at += 3) {
            out.emplace(assigned.substr(at, 2));
        }
        return out;
    }();
    return set;
}

std::string flag(std::string_view code) {
    const std::string upper = unicode::uppercased(code);
    if (!codes().contains(upper)) {
        return {};
    }
    std::u32string indicators;
    for (char letter : upper) {
        // Membership leaves only A to Z here, so the offset maps 'A' (0x41) to 0x1F1E6 and 'Z'
        // (0x5A) to 0x1F1FF.
        indicators.push_back(static_cast<char32_t>(letter) + 0x1F1A5);
    }
    return unicode::fromScalars(indicators);
}

} // namespace velmorin::Countries
