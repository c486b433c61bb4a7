#pragma once
// The options the program takes, in one table: what `velmorin --help` prints, which options take a
// value, so that the value is not read as a link or a file to open, and which options are unknown.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

struct CommandLineOption {
    std::string_view name;
    // The one-letter form, or empty.
    std::string_view shortName;
    // What follows the option, as the usage names it; empty for an option that takes none.
    std::string_view value;
    std::string_view meaning;
};

struct CommandLine {
    static std::span<const CommandLineOption> options();
    static bool takesValue(std::string_view argument);
    // The arguments that can be options or their values: those before the first "--", after which
    // every argument is a link or a file, whatever it starts with. The program's name is kept.
    static std::span<const std::string> optionsPart(const std::vector<std::string>& arguments);
    // What a start that only asks about the program prints before it ends (--help, -h, --version, -v,
    // anywhere after the program's name); nothing for a start that runs the client.
    static std::optional<std::string> answer(const std::vector<std::string>& arguments);
    // What is wrong with a start's options (an option neither in the table nor one of Qt's own, or one
    // without the value it takes), said with where to get help; nothing when every option is right.
    // Asked of the line as started, before Qt takes its options out: Qt needs a display to do that.
    static std::optional<std::string> problem(const std::vector<std::string>& arguments);
    static std::string usage();
};

} // namespace velmorin
