/*
 * Turns country codes into display names, labels and a sorted list for a locale, with ICU
 * supplying the names and the collation rules. The overloads without a locale pass on Qt's current
 * one. Labels and sorting both go through name, while the set of countries comes from Countries.
 */
#include "clientkit/countries/country_names.hpp"

#include "protocol/records/countries/countries.hpp"

#include <QLocale>

#include <unicode/coll.h>
#include <unicode/locdspnm.h>
#include <unicode/locid.h>

#include <algorithm>
#include <memory>

namespace velmorin::CountryNames {
namespace {

std::string currentLocale() {
    return QLocale().name().toStdString();
}

} // namespace

std::string name(std::string_view code) {
    return name(code, currentLocale());
}

std::string name(std::string_view code, std::string_view locale) {
    // ICU takes C strings here, and a string_view need not end in a null, so both are copied.
    const std::string region(code);
    const std::string localeId(locale);
    // Without substitution ICU answers nothing for a code it has no name for, instead of the code.
    UDisplayContext contexts[] = {UDISPCTX_NO_SUBSTITUTE};
    std::unique_ptr<icu::LocaleDisplayNames> names(
        icu::LocaleDisplayNames::createInstance(icu::Locale(localeId.c_str()), contexts, 1));
    icu::UnicodeString shown;
    // An empty code or one longer than three characters goes back as it came, without a lookup.
    if (names == nullptr || region.empty() || region.size() > 3 ||
        names->regionDisplayName(region.c_str(), shown).isBogus() || shown.isEmpty()) {
        return region;
    }
    std::string out;
    shown.toUTF8String(out);
    return out;
}

std::string label(std::string_view code) {
    return Countries::flag(code) + " " + name(code);
}

std::vector<std::string> sorted(std::string_view locale) {
    const std::string localeId(locale);
    std::vector<std::pair<std::string, icu::UnicodeString>> named;
    // Names are worked out once before the sort, because each call of name builds its own ICU
    // object.
    for (const std::string& code : Countries::codes()) {
        named.emplace_back(code, icu::UnicodeString::fromUTF8(name(code, locale)));
    }
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(localeId.c_str()), status));
    // Without a collator the codes stay in the order Countries::codes gives them.
    if (U_SUCCESS(status) && collator) {
        // Secondary strength: letter case does not count, accents do.
        collator->setStrength(icu::Collator::SECONDARY);
        std::ranges::stable_sort(named, [&](const auto& a, const auto& b) {
            UErrorCode compared = U_ZERO_ERROR;
            return collator->compare(a.second, b.second, compared) == UCOL_LESS;
        });
    }
    std::vector<std::string> codes;
    codes.reserve(named.size());
    for (auto& [code, shown] : named) {
        codes.push_back(std::move(code));
    }
    return codes;
}

const std::vector<std::string>& sorted() {
    // Built once, even when several threads ask first. A later change of locale alters what name
    // answers but not this order.
    static const std::vector<std::string> order = sorted(currentLocale());
    return order;
}

std::optional<std::string> suggested() {
    return suggested(currentLocale());
}

std::optional<std::string> suggested(std::string_view locale) {
    const std::string localeId(locale);
    // "de_CH" gives CH, "de" gives an empty text and "en_001" gives 001, the code of a larger
    // area.
    const std::string region = icu::Locale(localeId.c_str()).getCountry();
    if (region.empty() || !Countries::codes().contains(region)) {
        return std::nullopt;
    }
    return region;
}

} // namespace velmorin::CountryNames
