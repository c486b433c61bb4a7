/*
 * Checks the argument strings of a start against two constant tables, one of the program's own
 * options and one of Qt's, and builds the texts printed about them. Matching an argument to an own
 * option goes through named(), so the long and short forms count alike in answer(), takesValue()
 * and problem(). problem() walks the line in order and also consults qtForm(), while answer() only
 * looks for two names anywhere before "--". No state is kept between calls, and each function
 * given a whole line expects the program's name at index 0 and skips it.
 */
#include "app/shell/command_line.hpp"

#include "protocol/wire/connection_constants.hpp"

#include <algorithm>
#include <array>

namespace velmorin {
namespace {

// The order here is the order usage() prints. The third field decides parsing too: a row with text
// there makes problem() demand a following argument.
constexpr std::array table{
    CommandLineOption{"--help", "-h", "", "Print this help and end."},
    CommandLineOption{"--version", "-v", "", "Print the version and end."},
    CommandLineOption{"--print-menus", "", "",
                      "Print the menus' items once the main window is up, then end."},
    CommandLineOption{"--check-for-updates", "", "",
                      "Check for a newer version now (where updates are set up)."},
    CommandLineOption{"--snapshots", "", "DIR",
                      "Draw the demonstration scenes into DIR, print each path and end."},
    CommandLineOption{"--dark", "", "", "With --snapshots: draw the scenes dark."},
    CommandLineOption{"--colorway", "", "ID", "With --snapshots: draw the scenes in this colorway."},
    CommandLineOption{"--skin", "", "FILE", "With --snapshots: draw the scenes with this .velskin skin."},
};

// Qt's own options, which QApplication takes out of the line. The options are checked before there is a
// QApplication (without a display it aborts), so they are skipped here as Qt would take them: with one
// dash or two, and the value as the next argument or, where Qt allows it, after "=".
struct QtOption {
    std::string_view name;
    bool takesValue;
    bool gluedValue;
};

// Names are written with one dash, because qtForm() cuts a double dash down to one before
// comparing. A row spelled with two dashes would never match.
constexpr std::array qtTable{
    QtOption{"-platform", true, false},
    QtOption{"-platformpluginpath", true, false},
    QtOption{"-platformtheme", true, false},
    QtOption{"-plugin", true, false},
    QtOption{"-qwindowgeometry", true, false},
    QtOption{"-geometry", true, false},
    QtOption{"-qwindowtitle", true, false},
    QtOption{"-title", true, false},
    QtOption{"-qwindowicon", true, false},
    QtOption{"-icon", true, false},
    QtOption{"-display", true, false},
    QtOption{"-name", true, false},
    QtOption{"-visual", true, false},
    QtOption{"-session", true, false},
    QtOption{"-style", true, true},
    QtOption{"-stylesheet", true, true},
    QtOption{"-qmljsdebugger", true, true},
    QtOption{"-reverse", false, false},
    QtOption{"-widgetcount", false, false},
    QtOption{"-testability", false, false},
    QtOption{"-nograb", false, false},
    QtOption{"-dograb", false, false},
    QtOption{"-qdevel", false, false},
    QtOption{"-qdebug", false, false},
    QtOption{"-sync", false, false},
};

// Tells problem() how far an argument reaches: alone is complete in itself (a flag, or a value
// glued on with "="), withValue needs the next argument as well.
enum class QtForm { none, alone, withValue };

// Traced: "--style=fusion" loses one dash, matches the "-style" row by its beginning and gives
// alone; "-style" gives withValue; "-platform=xcb" gives none, as that row allows no glued value,
// and problem() then calls it unknown.
QtForm qtForm(std::string_view argument) {
    if (argument.starts_with("--")) {
        argument.remove_prefix(1);
    }
    for (const QtOption& option : qtTable) {
        if (argument == option.name) {
            return option.takesValue ? QtForm::withValue : QtForm::alone;
        }
        // The "=" must follow the name directly: "-stylesheet=a.qss" also starts with "-style",
        // but what remains begins with "sheet", so the loop goes on to the right row.
        if (option.gluedValue && argument.starts_with(option.name) &&
            argument.substr(option.name.size()).starts_with('=')) {
            return QtForm::alone;
        }
    }
    return QtForm::none;
}

bool named(const CommandLineOption& option, std::string_view argument) {
    // Without the test for an empty short name, an empty argument would equal the short form of
    // every option that has none.
    return argument == option.name || (!option.shortName.empty() && argument == option.shortName);
}

// Looks at each argument by itself, without regard to values: in "velmorin --snapshots -h" the
// "-h" counts as given although it stands where DIR belongs.
bool given(const std::vector<std::string>& arguments, std::string_view name) {
    // The name must be a long name from the table, since the result of the search is dereferenced
    // directly.
    const auto& option = *std::ranges::find(table, name, &CommandLineOption::name);
    const std::span<const std::string> options = CommandLine::optionsPart(arguments);
    // Skips the program's name. The minimum keeps the offset at 0 for an empty line, where an
    // offset of 1 would lie outside the span.
    return std::ranges::any_of(options.subspan(std::min<std::size_t>(1, options.size())),
                               [&](const std::string& argument) { return named(option, argument); });
}

} // namespace

std::span<const CommandLineOption> CommandLine::options() {
    return table;
}

// The span points into the caller's vector, so it is valid only while that vector lives unchanged.
// {"velmorin", "--dark", "--", "-x"} gives the first two.
std::span<const std::string> CommandLine::optionsPart(const std::vector<std::string>& arguments) {
    // The search starts behind the program's name, or at the end when the vector is empty, so a
    // name of "--" would not cut the line short.
    const auto end = std::find(arguments.begin() + std::min<std::ptrdiff_t>(1, std::ssize(arguments)),
                               arguments.end(), "--");
    return {arguments.begin(), end};
}

// Knows the program's own table only: true for "--snapshots", false for "--dark" and also for Qt's
// "-platform".
bool CommandLine::takesValue(std::string_view argument) {
    return std::ranges::any_of(table, [&](const CommandLineOption& option) {
        return !option.value.empty() && named(option, argument);
    });
}

std::optional<std::string> CommandLine::answer(const std::vector<std::string>& arguments) {
    // Help is asked for first, so a line with both options prints the usage and not the version.
    // Other options are not checked here, even unknown ones.
    if (given(arguments, "--help")) {
        return usage();
    }
    if (given(arguments, "--version")) {
        return VelmorinVersion::clientField() + "\n";
    }
    return std::nullopt;
}

// Reports the first mistake from the left and stops there. "velmorin --snapshots out --dark"
// passes: "out" is taken as DIR and the walk goes on at "--dark".
std::optional<std::string> CommandLine::problem(const std::vector<std::string>& arguments) {
    const auto wrong = [](const std::string& what) {
        return "velmorin: " + what + "\nTry 'velmorin --help' for the options it takes.\n";
    };
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        // "-" alone names no option; everything after "--" is a link or a file.
        if (argument == "--") {
            break;
        }
        // The size is tested first, so front() is not called on an empty argument. What has no
        // leading dash is a link or a file and is passed over.
        if (argument.size() < 2 || argument.front() != '-') {
            continue;
        }
        const auto option =
            std::ranges::find_if(table, [&](const CommandLineOption& one) { return named(one, argument); });
        const QtForm qt = qtForm(argument);
        if (option == table.end() && qt == QtForm::none) {
            return wrong("unknown option '" + argument + "'");
        }
        // From here on at least one table knows the argument. What gets past this test needs the
        // next argument as its value.
        if (qt == QtForm::alone || (option != table.end() && option->value.empty())) {
            continue;
        }
        // A value that looks like an option is the next option, not the value: a folder called so is
        // given as "./-name".
        if (index + 1 == arguments.size() || arguments[index + 1].starts_with('-')) {
            // An own option is shown by its long name and value word, as in "--snapshots DIR"; a
            // Qt option as it was typed, as in "-platform VALUE".
            const std::string form = option != table.end()
                                         ? std::string(option->name) + " " + std::string(option->value)
                                         : argument + " VALUE";
            return wrong("option '" + argument + "' needs a value: " + form);
        }
        ++index;
    }
    return std::nullopt;
}

std::string CommandLine::usage() {
    std::string text = "Usage: velmorin [options] [links and files]\n\n" + VelmorinVersion::clientField() +
                       ", an instant-messaging client.\n\nOptions:\n";
    for (const CommandLineOption& option : table) {
        // Four spaces stand in for "-h, " so that the long names line up.
        std::string form = option.shortName.empty() ? "    " : std::string(option.shortName) + ", ";
        form += option.name;
        if (!option.value.empty()) {
            form += " " + std::string(option.value);
        }
        // Pads the form to 26 characters: "-h, --help" has 10 and gets 16 spaces. The comparison
        // comes before the subtraction because the sizes are unsigned and would wrap for a longer
        // form, which gets one space instead.
        text += "  " + form + std::string(form.size() < 26 ? 26 - form.size() : 1, ' ') +
                std::string(option.meaning) + "\n";
    }
    text += "\nLinks (velmorin:) and .velskin and .velsounds files are opened in the client; a second start "
            "hands\n"
            "them to the client already running. The standard Qt options, such as -platform NAME, are taken "
            "too.\n";
    return text;
}

} // namespace velmorin
