#include "clientkit/chatlogs/day_file_names.hpp"

#include "clientkit/chatlogs/log_times.hpp"
#include "clientkit/chatlogs/sealed_logs.hpp"

#include <charconv>

namespace velmorin::DayFileNames {
namespace {

constexpr std::string_view numberMark = " #";
constexpr std::string_view plainExtension = ".txt";

} // namespace

std::string stem(Date on, std::optional<int64_t> number) {
    std::string name = LogTimes::day(on);
    if (number) {
        name += numberMark;
        name += std::to_string(*number);
    }
    return name;
}

std::optional<Parsed> parse(std::string_view name) {
    const std::string sealedExtension = "." + std::string(SealedLogs::fileExtension);
    Parsed parsed;
    if (name.ends_with(plainExtension)) {
        name.remove_suffix(plainExtension.size());
    } else if (name.ends_with(sealedExtension)) {
        name.remove_suffix(sealedExtension.size());
        parsed.sealed = true;
    } else {
        return std::nullopt;
    }
    if (name.empty()) {
        return std::nullopt;
    }
    // Only a mark followed by a whole number, and nothing after it, names an account: any other name
    // (a file put there by hand) is a day of its own, as it always was.
    if (const std::size_t mark = name.rfind(numberMark); mark != std::string_view::npos && mark > 0) {
        const std::string_view digits = name.substr(mark + numberMark.size());
        int64_t number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (!digits.empty() && digits.front() != '-' && error == std::errc() &&
            end == digits.data() + digits.size()) {
            parsed.day = std::string(name.substr(0, mark));
            parsed.number = number;
            return parsed;
        }
    }
    parsed.day = std::string(name);
    return parsed;
}

} // namespace velmorin::DayFileNames
