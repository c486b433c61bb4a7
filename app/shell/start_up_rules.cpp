/*
 * Answers start-up's questions from the saved settings and the command line, without keeping any
 * state. The options are read through CommandLine, whose takesValue() tells openedItems() which
 * arguments to step over.
 */
#include "app/shell/start_up_rules.hpp"

#include "app/shell/command_line.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "protocol/wire/connection_constants.hpp"

#include <QDir>
#include <QUrl>

#include <algorithm>

namespace velmorin {

bool StartUpRules::soundsEnabled(const UserDefaults& defaults) {
    return defaults.flag("sounds.on").value_or(true);
}

bool StartUpRules::printsMenus(const std::vector<std::string>& arguments) {
    const std::span<const std::string> options = CommandLine::optionsPart(arguments);
    // Compares whole arguments, so "--print-menus=1" doesn't match.
    return std::ranges::find(options, printMenusOption) != options.end();
}

std::string StartUpRules::startLine(const std::string& systemVersion) {
    return "Velmorin " + VelmorinVersion::display() + " started on " + systemVersion;
}

std::vector<QString> StartUpRules::openedItems(const std::vector<std::string>& arguments) {
    std::vector<QString> items;
    bool optionsEnd = false;
    // Starts at 1 because the first argument is the program.
    for (std::size_t index = 1; index < arguments.size(); ++index) {
        const QString argument = qs(arguments[index]);
        // Only the first "--" is a marker; a second one is taken as a file name.
        if (!optionsEnd && argument == QLatin1String("--")) {
            // What follows is all links and files, also a file whose name starts with "-".
            optionsEnd = true;
            continue;
        }
        if (!optionsEnd && argument.startsWith(u'-')) {
            // The options that take a value; Qt's own were taken off before.
            if (CommandLine::takesValue(arguments[index])) {
                // Steps over the value so that it isn't opened as a file. After a last option this
                // just ends the loop.
                ++index;
            }
            continue;
        }
        const QUrl url(argument, QUrl::StrictMode);
        // A plain "notes.txt" can be a valid URL without a scheme, so the scheme is checked too.
        // One letter isn't enough, which keeps a drive path such as "C:/notes.txt" a file.
        if (url.isValid() && url.scheme().size() > 1) {
            items.push_back(url.toString(QUrl::FullyEncoded));
        } else {
            items.push_back(QUrl::fromLocalFile(QDir::current().absoluteFilePath(argument)).toString());
        }
    }
    return items;
}

} // namespace velmorin
