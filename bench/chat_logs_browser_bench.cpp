// The chat-log browser showing a page that holds one line of a quarter of a million characters with no
// space in it, offscreen, from the choice of the conversation to the page drawn. Kept whole at word
// boundaries such a line took seconds to lay out; the member expects a page at once.
#include "app/chatlogs/chat_logs_window.hpp"
#include "bench/offscreen_main.hpp"

#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace velmorin;

// Runs the event loop until the window reports `done`, or for at most a minute.
void waitFor(ChatLogsWindow& window, const std::function<bool()>& done) {
    QEventLoop loop;
    QObject::connect(&window, &ChatLogsWindow::loaded, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer::singleShot(60'000, &loop, &QEventLoop::quit);
    if (!done()) {
        loop.exec();
    }
}

void quarterMillionCharacterLine(benchmark::State& state) {
    QTemporaryDir folder;
    // Two conversations, so that each pass chooses the other and its page is read and shown afresh.
    for (const std::string buddy : {"Bob", "Cy"}) {
        const std::string dir = folder.path().toStdString() + "/ann/" + buddy;
        std::filesystem::create_directories(dir);
        std::ofstream file(dir + "/2026-03-07.txt", std::ios::binary);
        file << "Velmorin: ann and " << buddy << ", Saturday, March 7, 2026\n";
        file << "[09:00:00] " << buddy << ": " << std::string(250'000, 'x') << "\n";
    }
    ChatLogsWindow window([&] { return folder.path().toStdString(); });
    window.resize(860, 560);
    window.show();
    waitFor(window, [&] { return window.conversations().size() == 2; });
    auto* list = window.findChild<QTreeWidget*>("conversations");
    int pass = 0;
    for (auto _ : state) {
        const QString buddy = pass++ % 2 == 0 ? "Bob" : "Cy";
        list->setCurrentItem(list->findItems(buddy, Qt::MatchExactly | Qt::MatchRecursive).front());
        const std::string header = "Velmorin: ann and " + buddy.toStdString() + ",";
        waitFor(window, [&] {
            const auto& lines = window.page().lines;
            return !lines.empty() && lines.front() && lines.front()->starts_with(header);
        });
        window.repaint();
    }
}
BENCHMARK(quarterMillionCharacterLine)->Unit(benchmark::kMillisecond)->Iterations(4);

} // namespace

VELMORIN_OFFSCREEN_BENCHMARK_MAIN()
