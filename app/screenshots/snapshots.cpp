#include "app/screenshots/snapshots.hpp"

#include "clientkit/platform/user_defaults.hpp"

#include <QCoreApplication>

#include <algorithm>
#include <iterator>

namespace velmorin {

std::optional<QString> Snapshots::requestedDirectory(const std::vector<std::string>& arguments) {
    const auto flag = std::find(arguments.begin(), arguments.end(), "--snapshots");
    if (flag == arguments.end() || std::next(flag) == arguments.end()) {
        return std::nullopt;
    }
    return QString::fromStdString(*std::next(flag));
}

void Snapshots::isolateSettings(UserDefaults& defaults) { defaults.isolate(); }

void Snapshots::run(const QString&) {
    // The demonstration scenes come with their own windows; until then the run ends at once.
    QCoreApplication::exit(0);
}

} // namespace velmorin
