/*
 * Finds the user's applications by reading the process folder at intervals and comparing each
 * reading with the one before. scan() builds a table keyed by process number, naming a program
 * from its desktop entry or else from its store folder, and leaves out the rest. poll() compares
 * that table with seen_, puts it in place and then signals the differences, while running() and
 * isTerminated() work from seen_. A process counts as the same one only when both its number and
 * its start time match.
 */
#include "clientkit/nowplaying/process_apps.hpp"

#include "clientkit/nowplaying/program_paths.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <unistd.h>

namespace velmorin {
namespace {

// The start time of a process in clock ticks after boot: field 22 of its stat line, counted after the
// command name, which may itself hold blanks and brackets.
std::optional<uint64_t> startTime(const QString& statPath) {
    QFile file(statPath);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    const QByteArray line = file.readAll();
    // The last bracket is the one that closes the name, even for a process called "a) b".
    const auto close = line.lastIndexOf(')');
    if (close < 0) {
        return std::nullopt;
    }
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // Fields after the name start at 3 (state), so field 22 is the 20th here.
    if (fields.size() < 20) {
        return std::nullopt;
    }
    bool ok = false;
    const uint64_t ticks = fields[19].toULongLong(&ok);
    return ok ? std::optional(ticks) : std::nullopt;
}

std::string firstArgument(const QString& cmdlinePath) {
    QFile file(cmdlinePath);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    // Arguments are separated by zero bytes and just the first is wanted, so reading stops at 4096
    // bytes however long the command line is.
    const QByteArray arguments = file.read(4096);
    return arguments.left(arguments.indexOf('\0')).toStdString();
}

// The game's folder in the store's library names the game better than its program file does.
std::optional<std::string> storeGameName(std::string_view executable) {
    // For "/x/steamapps/common/Foo/bin/run" the rest is "Foo/bin/run" and the name "Foo". A path
    // that ends right after the store folder gives no name.
    const auto at = executable.find(ProgramPaths::storeGameFolder);
    if (at == std::string_view::npos) {
        return std::nullopt;
    }
    const auto rest = executable.substr(at + ProgramPaths::storeGameFolder.size());
    const auto name = rest.substr(0, rest.find('/'));
    return name.empty() ? std::nullopt : std::optional<std::string>(name);
}

} // namespace

ProcessApps::ProcessApps(Timers& timers, DesktopEntries entries, QString processFolder, QObject* parent)
    : RunningApps(parent), entries_(std::move(entries)), processFolder_(std::move(processFolder)),
      timer_(timers.make()) {
    // The first reading is the starting point and signals nothing; what already runs is had from
    // running().
    seen_ = scan();
    timer_->start(pollInterval, [this] { poll(); });
}

ProcessApps::~ProcessApps() = default;

std::map<int64_t, ProcessApps::Seen> ProcessApps::scan() {
    entries_.refresh();
    std::map<int64_t, Seen> found;
    const uid_t me = getuid();
    const QStringList names = QDir(processFolder_).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        bool numeric = false;
        const int64_t pid = name.toLongLong(&numeric);
        const QString folder = processFolder_ + QLatin1Char('/') + name;
        if (!numeric || QFileInfo(folder).ownerId() != me) {
            continue;
        }
        // Kernel threads and processes that already ended have no readable program.
        const QString executable = QFileInfo(folder + QStringLiteral("/exe")).symLinkTarget();
        const auto started = startTime(folder + QStringLiteral("/stat"));
        if (executable.isEmpty() || !started) {
            continue;
        }
        RunningApp app{.pid = pid, .executable = executable.toStdString()};
        const std::string argument0 = firstArgument(folder + QStringLiteral("/cmdline"));
        // A hidden entry settles the matter too: the app is not regular and is dropped below, even
        // if it lies in a store folder.
        if (const DesktopEntry* entry = entries_.find(*app.executable, argument0)) {
            app.name = entry->name;
            app.appId = entry->id;
            app.categories = entry->categories;
            app.regular = !entry->hidden;
        } else if (auto gameName = storeGameName(*app.executable)) {
            app.name = std::move(gameName);
            app.regular = true;
        }
        if (app.regular) {
            found.emplace(pid, Seen{std::move(app), *started});
        }
    }
    return found;
}

void ProcessApps::poll() {
    auto now = scan();
    // These point into the nodes of the new map. Moving the map into seen_ hands the nodes over,
    // so the pointers still hold when the signals go out.
    std::vector<const Seen*> started;
    for (const auto& [pid, seen] : now) {
        auto before = seen_.find(pid);
        if (before == seen_.end() || before->second.started != seen.started) {
            started.push_back(&seen);
        }
    }
    // Copies, because the old table they come from is replaced before they are signalled.
    std::vector<RunningApp> ended;
    for (const auto& [pid, seen] : seen_) {
        auto after = now.find(pid);
        if (after == now.end() || after->second.started != seen.started) {
            ended.push_back(seen.app);
        }
    }
    // Oldest first, so a listener that appends, as NowPlaying does, ends with the latest start
    // last.
    std::ranges::sort(started, {}, [](const Seen* seen) { return seen->started; });
    // The table is brought up to date before anyone hears of a change, so they see it whole.
    seen_ = std::move(now);
    // Ends go out before starts because a reused number is in both lists. If process 700 ended and
    // a new 700 began, the other order would let the end remove the new process from a listener
    // that goes by number.
    for (const RunningApp& app : ended) {
        emit changed(app, true);
    }
    for (const Seen* seen : started) {
        emit changed(seen->app, false);
    }
    timer_->start(pollInterval, [this] { poll(); });
}

std::vector<RunningApp> ProcessApps::running() const {
    std::vector<const Seen*> order;
    for (const auto& [pid, seen] : seen_) {
        order.push_back(&seen);
    }
    // The table is ordered by process number, and numbers are reused, so that order does not tell
    // which process is younger.
    std::ranges::sort(order, {}, [](const Seen* seen) { return seen->started; });
    std::vector<RunningApp> apps;
    for (const Seen* seen : order) {
        apps.push_back(seen->app);
    }
    return apps;
}

bool ProcessApps::isTerminated(const RunningApp& app) const {
    auto it = seen_.find(app.pid);
    if (it == seen_.end()) {
        return true;
    }
    // Reads the process folder again, so an end since the last poll is noticed. The start time to
    // compare with comes from the table, as RunningApp carries none.
    const auto started =
        startTime(processFolder_ + QLatin1Char('/') + QString::number(app.pid) + QStringLiteral("/stat"));
    return !started || *started != it->second.started;
}

std::optional<std::string> ProcessApps::ownExecutable() const {
    const QString own = QFileInfo(processFolder_ + QStringLiteral("/self/exe")).symLinkTarget();
    return own.isEmpty() ? std::nullopt : std::optional(own.toStdString());
}

} // namespace velmorin
