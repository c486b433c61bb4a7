#pragma once
// Country codes as a member reads them: the name in the member's language, a label with the flag,
// every country in alphabetical order of its name, and the country the member's region suggests.
// The names come from the locale data (ICU); there is no table of names here.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin::CountryNames {

// The name in the current language; the code itself, as passed, when the language has none.
std::string name(std::string_view code);
// The same in a given locale ("de_CH").
std::string name(std::string_view code, std::string_view locale);
// The flag, one space and the name; for a code that is no country, the space and the name.
std::string label(std::string_view code);
// Every country code, sorted by name in the current language at first use (case-insensitively and
// stably); kept for the rest of the process.
const std::vector<std::string>& sorted();
// The same order for a given locale, worked out afresh.
std::vector<std::string> sorted(std::string_view locale);
// The region of the current locale when it is a country; absent for none or a larger area.
std::optional<std::string> suggested();
std::optional<std::string> suggested(std::string_view locale);

} // namespace velmorin::CountryNames
