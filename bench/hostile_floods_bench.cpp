// What a hostile server's floods cost a member with her usual windows open, at sizes far past what a
// friendly server sends: one line in each of thousands of group chats the client never knew, a buddy's
// IM behind a thousand strangers', one IM or buzz from each of hundreds of thousands of strangers,
// buddies of an outside network whose tiny icon files declare huge pictures, and a chat-log browser
// over one buddy's hundreds of thousands of day files. Each reports the worst main-thread stall
// ("worstStallMs"), the windows open at the end and the peak memory ("peakMiB"); the chat lines, IMs
// and buzzes are applied one by one with the event loop turned after each.
#include "app/chatlogs/chat_logs_window.hpp"
#include "app/outside/aim_icon.hpp"
#include "bench/catalogue_messages.hpp"
#include "bench/peak_memory.hpp"
#include "bench/signed_on_world.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/session/models/conversations.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/main_thread_gaps.hpp"
#include "protocol/records/text_limits.hpp"
#include "protocol/wire/line_codec.hpp"

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

namespace velmorin {
namespace {

// The longest of the steps timed so far, in milliseconds.
struct WorstStep {
    double milliseconds = 0;

    template <class Step> void time(Step&& step) {
        QElapsedTimer clock;
        clock.start();
        step();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        milliseconds = std::max(milliseconds, static_cast<double>(clock.nsecsElapsed()) / 1e6);
    }
};

void report(benchmark::State& state, const WorstStep& worst, const bench::SignedOnWorld& world) {
    state.counters["worstStallMs"] = worst.milliseconds;
    state.counters["windows"] = static_cast<double>(world.session.windows->windows().size());
    state.counters["peakMiB"] = bench::peakSinceStart();
}

// One line in each of N group chats the client never knew.
void linesInUnknownChats(benchmark::State& state) {
    const int64_t chats = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        bench::SignedOnWorld world;
        const bench::OpenPlaces nowhere;
        bench::startPeak();
        WorstStep worst;
        state.ResumeTiming();
        for (int64_t n = 0; n < chats; ++n) {
            auto said = bench::CatalogueMessage(n, nowhere).make<server::GroupChatMessageMessage>();
            said.message.kind = GroupChatMessage::message;
            const ServerMessage line(std::move(said));
            worst.time([&] { world.session.client->handle(line); });
        }
        state.PauseTiming();
        report(state, worst, world);
        state.counters["chats"] = static_cast<double>(world.session.client->groupChats().groupChats().size());
        state.ResumeTiming();
    }
}
BENCHMARK(linesInUnknownChats)->Arg(5'000)->Arg(20'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// N strangers' IMs and then one from Grace, whose window the member had closed: "buddyWindow" is 1
// when her IM opened a window, "buddyWaits" when it waits, marked on the list.
void buddyBehindStrangers(benchmark::State& state) {
    const int64_t strangers = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        bench::SignedOnWorld world;
        WindowRegistry& windows = *world.session.windows;
        windows.find("im", "grace")->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        bench::startPeak();
        WorstStep worst;
        state.ResumeTiming();
        for (int64_t n = 0; n <= strangers; ++n) {
            const bool buddy = n == strangers;
            const ServerMessage im(server::Im{.from = buddy ? "Grace" : "Stranger " + std::to_string(n),
                                              .text = "hello " + std::to_string(n),
                                              .id = "im-" + std::to_string(n),
                                              .at = 1'700'000'000'000 + n});
            worst.time([&] { world.session.client->handle(im); });
        }
        state.PauseTiming();
        report(state, worst, world);
        const Conversations& conversations = world.session.client->conversations();
        state.counters["buddyWindow"] = windows.find("im", "grace") != nullptr ? 1 : 0;
        state.counters["buddyWaits"] = conversations.waits("grace") ? 1 : 0;
        state.counters["waiting"] = static_cast<double>(conversations.waiting().size());
        state.ResumeTiming();
    }
}
BENCHMARK(buddyBehindStrangers)->Arg(100)->Arg(1'000)->Unit(benchmark::kMillisecond)->Iterations(1);

// One IM, or one buzz, from each of N senders the member never met, timed now, with the IMs saved to the
// chat logs ("logged" 1) or not (0). "conversations", "buzzes" and "waiting" count what the session
// keeps at the end: conversations in memory, buzz counts and conversations waiting for a window.
void newSenders(benchmark::State& state, bool buzz) {
    const int64_t senders = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        bench::SignedOnWorld world(state.range(1) != 0);
        bench::startPeak();
        WorstStep worst;
        const int64_t now = QDateTime::currentMSecsSinceEpoch();
        state.ResumeTiming();
        for (int64_t n = 0; n < senders; ++n) {
            std::string from = "Stranger " + std::to_string(n);
            const ServerMessage message = buzz
                                              ? ServerMessage(server::Buzz{.from = std::move(from)})
                                              : ServerMessage(server::Im{.from = std::move(from),
                                                                         .text = "hello " + std::to_string(n),
                                                                         .id = "im-" + std::to_string(n),
                                                                         .at = now + n / 1000});
            worst.time([&] { world.session.client->handle(message); });
        }
        state.PauseTiming();
        report(state, worst, world);
        const Conversations& conversations = world.session.client->conversations();
        state.counters["conversations"] = static_cast<double>(conversations.conversations().size());
        state.counters["buzzes"] = static_cast<double>(conversations.buzzes().size());
        state.counters["waiting"] = static_cast<double>(conversations.waiting().size());
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(newSenders, im, false)
    ->ArgsProduct({{20'000, 200'000}, {0, 1}})
    ->ArgNames({"senders", "logged"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(newSenders, buzz, true)
    ->ArgsProduct({{20'000, 200'000}, {0, 1}})
    ->ArgNames({"senders", "logged"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// A GIF of about 19 KB whose one frame is 5600 × 5600, made by gifsicle from one pixel.
QByteArray hugeGif() {
    QProcess gifsicle;
    gifsicle.start("gifsicle", {"--resize", "5600x5600"});
    gifsicle.write(
        QByteArray::fromHex("4749463839610100010080000000000000ffffff2c00000000010001000002024401003b"));
    gifsicle.closeWriteChannel();
    if (!gifsicle.waitForFinished(30'000) || gifsicle.exitCode() != 0) {
        std::fprintf(stderr, "gifsicle didn't make the picture\n");
        std::abort();
    }
    return gifsicle.readAllStandardOutput();
}

// N outside buddies' icons, each a different file of such a GIF, drawn as the buddy list draws them:
// the first pass (asking for every decode), then passes every 20 ms for ten seconds while they settle.
void hugeOutsideIcons(benchmark::State& state) {
    const int64_t buddies = state.range(0);
    const QByteArray gif = hugeGif();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        std::vector<QString> files;
        for (int64_t n = 0; n < buddies; ++n) {
            // Each differs by a trailing byte, as each buddy's icon has a hash of its own.
            QFile file(folder.filePath(QString("icon%1.gif").arg(n)));
            if (!file.open(QIODevice::WriteOnly)) {
                std::abort();
            }
            file.write(gif + QByteArray::number(n));
            files.push_back(file.fileName());
        }
        QWidget list;
        list.resize(240, 48);
        QImage canvas(240, 48, QImage::Format_ARGB32_Premultiplied);
        bench::startPeak();
        WorstStep worst;
        state.ResumeTiming();
        QElapsedTimer settling;
        settling.start();
        while (settling.elapsed() < 10'000) {
            worst.time([&] {
                QPainter painter(&canvas);
                for (const QString& file : files) {
                    AIMIconPictures::paint(painter, QRectF(0, 0, 24, 24), file, nullptr, &list);
                }
            });
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        }
        state.PauseTiming();
        state.counters["worstStallMs"] = worst.milliseconds;
        state.counters["peakMiB"] = bench::peakSinceStart();
        state.counters["drawn"] =
            static_cast<double>(std::count_if(files.begin(), files.end(), [&](const QString& file) {
                return AIMIconPictures::picture(file, nullptr) != nullptr;
            }));
        state.ResumeTiming();
    }
}
BENCHMARK(hugeOutsideIcons)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond)->Iterations(1);

// The chat-log browser over one buddy's N day files (a server's times choose the days), from the choice
// of the conversation to its latest day shown; the stall is the longest gap of the main thread.
void browserOverManyDays(benchmark::State& state) {
    const int64_t days = state.range(0);
    // Empty day files but the latest, in memory where the system has a folder for that: a million files
    // written with a line each on disk took longer than the browser.
    QTemporaryDir folder(QDir("/dev/shm").exists() ? "/dev/shm/velmorin-bench-XXXXXX"
                                                   : QDir::tempPath() + "/XXXXXX");
    const std::filesystem::path buddy = folder.path().toStdString() + "/ann/Bob";
    std::filesystem::create_directories(buddy);
    const QDate first(1970, 1, 1);
    for (int64_t n = 0; n < days; ++n) {
        const std::string day = first.addDays(n).toString(Qt::ISODate).toStdString();
        const int file = ::open((buddy / (day + ".txt")).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (file < 0) {
            std::fprintf(stderr, "couldn't make the day files\n");
            std::abort();
        }
        if (n + 1 == days) {
            const std::string line = "[09:00:00] Bob: day " + std::to_string(n) + "\n";
            (void)::write(file, line.data(), line.size());
        }
        ::close(file);
    }
    for (auto _ : state) {
        bench::startPeak();
        testing::MainThreadGaps gaps;
        ChatLogsWindow window([&] { return folder.path().toStdString(); });
        window.resize(860, 560);
        window.show();
        bench::waitFor([&] { return window.conversations().size() == 1; },
                       "the browser listed no conversation");
        auto* list = window.findChild<QTreeWidget*>("conversations");
        list->setCurrentItem(list->findItems("Bob", Qt::MatchExactly | Qt::MatchRecursive).front());
        QElapsedTimer clock;
        clock.start();
        while (window.days().size() != static_cast<std::size_t>(days) || window.page().lines.empty()) {
            if (clock.elapsed() > 600'000) {
                std::fprintf(stderr, "the browser didn't show the days\n");
                std::abort();
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        }
        window.repaint();
        state.PauseTiming();
        state.counters["worstStallMs"] = static_cast<double>(gaps.longest());
        state.counters["peakMiB"] = bench::peakSinceStart();
        state.ResumeTiming();
    }
}
BENCHMARK(browserOverManyDays)
    ->Arg(100'000)
    ->Arg(300'000)
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// What a line of the longest message's length is made of: plain letters, each letter with 30 combining marks,
// or plain letters as many bytes long as the marked line (cut to the longest message when shown); or a short
// line of chat, for floods of many lines.
enum class LineMaking { plain, marked, plainOfMarkedBytes, chatty };

std::string hostileLine(LineMaking making, int64_t n) {
    constexpr int marks = 30;
    // Distinct lines of the longest message's length.
    const std::string tag = std::to_string(n) + " ";
    const auto letters = static_cast<std::size_t>(TextLimits::message) - tag.size();
    switch (making) {
    case LineMaking::plain:
        return tag + std::string(letters, 'w');
    case LineMaking::plainOfMarkedBytes:
        return tag + std::string(letters * (1 + 2 * marks), 'w');
    case LineMaking::chatty:
        return tag + "and the next thing anyone says here";
    case LineMaking::marked: {
        std::string text = tag;
        for (std::size_t letter = 0; letter < letters; ++letter) {
            text += 'w';
            for (int mark = 0; mark < marks; ++mark) {
                text += "\u0301";
            }
        }
        return text;
    }
    }
    return {};
}

// Where the lines are said: an IM from Grace, a line in Den, a line in Crowd, all with their windows open.
enum class LinePlace { im, room, groupChat };

// N such lines sent by the loopback server over the socket, from the first sent to the last held by
// the member's model and drawn: "msPerLine", the worst main-thread gap and the bytes a line carries.
// With `logged`, the lines go to the chat logs and the settings live in a file, as a member who keeps
// logs has it.
void hostileLines(benchmark::State& state, LinePlace place, LineMaking making, bool logged = false) {
    const int64_t count = state.range(0);
    for (auto _ : state) {
        state.PauseTiming();
        bench::SignedOnWorld world(false, logged);
        ChatClient& client = *world.session.client;
        // The lines a place keeps are bounded: the last one sent shows that all came.
        const auto newest = [&]() -> std::optional<std::string> {
            const std::vector<ChatLine>* lines = nullptr;
            switch (place) {
            case LinePlace::im:
                lines = &client.conversations().linesOf("grace");
                break;
            case LinePlace::room:
                lines = &client.rooms().rooms().at("den").log;
                break;
            case LinePlace::groupChat:
                lines = &client.groupChats().linesOf(world.chat);
                break;
            }
            return lines->empty() ? std::nullopt : lines->back().serverID;
        };
        std::vector<ServerMessage> messages;
        for (int64_t n = 0; n < count; ++n) {
            const std::string id = "line-" + std::to_string(n);
            const int64_t at = 1'700'000'000'000 + n;
            switch (place) {
            case LinePlace::im:
                messages.emplace_back(
                    server::Im{.from = "Grace", .text = hostileLine(making, n), .id = id, .at = at});
                break;
            case LinePlace::room:
                messages.emplace_back(server::Said{
                    .room = "Den", .from = "Grace", .text = hostileLine(making, n), .id = id, .at = at});
                break;
            case LinePlace::groupChat:
                messages.emplace_back(server::GroupChatMessageMessage{
                    .message = GroupChatMessage{.id = id,
                                                .seq = 1'000 + n,
                                                .chat = world.chat,
                                                .kind = std::string(GroupChatMessage::message),
                                                .from = "Grace",
                                                .text = hostileLine(making, n),
                                                .at = at}});
                break;
            }
        }
        // Coded before the clock starts, so that only the member's side is timed.
        QByteArray lines;
        for (const ServerMessage& message : messages) {
            lines += QByteArray::fromStdString(LineCodec::encode(message));
        }
        // Only their coded bytes stay, so that the memory measured is the member's side and the wire's.
        std::vector<ServerMessage>().swap(messages);
        ::malloc_trim(0);
        bench::startPeak();
        testing::MainThreadGaps gaps;
        QElapsedTimer clock;
        state.ResumeTiming();
        clock.start();
        world.server.sendRawToNewest(lines);
        const std::string last = "line-" + std::to_string(count - 1);
        // A flood of a hundred thousand lines takes longer than the usual wait: a millisecond a line more.
        bench::waitFor([&] { return newest() == last; }, "the lines didn't arrive", 10'000 + count);
        QCoreApplication::processEvents();
        const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        state.counters["msPerLine"] = elapsed / static_cast<double>(count);
        state.counters["worstStallMs"] = static_cast<double>(gaps.longest());
        state.counters["bytesPerLine"] = static_cast<double>(hostileLine(making, 0).size());
        state.counters["peakMiB"] = bench::peakSinceStart();
        // What stays once the lines are handled and the freed memory given back: the part of the peak that
        // is kept rather than passed through.
        ::malloc_trim(0);
        state.counters["residentAfterMiB"] = bench::residentMegabytes();
        state.ResumeTiming();
    }
}
BENCHMARK_CAPTURE(hostileLines, imPlain, LinePlace::im, LineMaking::plain)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(hostileLines, imPlainOfMarkedBytes, LinePlace::im, LineMaking::plainOfMarkedBytes)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(hostileLines, imMarked, LinePlace::im, LineMaking::marked)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(hostileLines, roomPlain, LinePlace::room, LineMaking::plain)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(hostileLines, roomPlainOfMarkedBytes, LinePlace::room, LineMaking::plainOfMarkedBytes)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(hostileLines, roomMarked, LinePlace::room, LineMaking::marked)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(hostileLines, groupChatPlain, LinePlace::groupChat, LineMaking::plain)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(hostileLines, groupChatPlainOfMarkedBytes, LinePlace::groupChat,
                  LineMaking::plainOfMarkedBytes)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(hostileLines, groupChatMarked, LinePlace::groupChat, LineMaking::marked)
    ->Arg(10)
    ->Arg(100)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// Floods of short lines in a room and a group chat whose windows are open: what they keep stays bounded.
BENCHMARK_CAPTURE(hostileLines, roomChatty, LinePlace::room, LineMaking::chatty)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(hostileLines, groupChatChatty, LinePlace::groupChat, LineMaking::chatty)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(hostileLines, roomChattyLogged, LinePlace::room, LineMaking::chatty, true)
    ->Arg(20'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(hostileLines, groupChatChattyLogged, LinePlace::groupChat, LineMaking::chatty, true)
    ->Arg(20'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
} // namespace velmorin

int main(int argc, char** argv) {
    using namespace velmorin;
    // The chat logs, settings and caches the floods write go to a folder of the run's own.
    QTemporaryDir home;
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
        qputenv(variable, home.filePath(QString::fromLatin1(variable)).toUtf8());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    Keychain::setBackend(makeMemoryKeychain());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
