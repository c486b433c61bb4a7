// A real session in a process of its own, logging to files, takes a burst of IMs from as many new
// senders from the loopback server, or an outside TOC account's connection the same from the loopback
// TOC server, and is killed (SIGKILL) one second after the last of them reached its conversation: once
// the logs start again, every line shown is in its day file, each once, whether it was placed before
// the kill or was still in the journal. VELMORIN_BURST_SENDERS sets a larger burst by hand. The same
// holds for a burst of lines into one group chat, its window open or not (VELMORIN_BURST_GROUP_LINES
// sets a larger one).
#include "clientkit/outside/networks.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/tests/chatlogs/chat_log_fixture.hpp"
#include "testing/aim/loopback_toc_server.hpp"
#include "testing/server/loopback_server.hpp"

#include "build_info.hpp"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include <unistd.h>

namespace velmorin::testing {
namespace {

constexpr const char* portVariable = "VELMORIN_KILLED_CLIENT_PORT";
constexpr const char* lastVariable = "VELMORIN_KILLED_CLIENT_LAST";
// Set to the group chat the burst goes to, "open" or not: its window is on screen.
constexpr const char* chatVariable = "VELMORIN_KILLED_CLIENT_CHAT";
constexpr const char* windowVariable = "VELMORIN_KILLED_CLIENT_WINDOW";
constexpr std::string_view burstChat = "g1";
constexpr std::string_view signedOnMark = "killed-client: signed on";
constexpr std::string_view lastMark = "killed-client: last line shown";

std::string sender(int i) {
    return "s" + std::to_string(i);
}

void say(std::string_view mark) {
    const std::string line = std::string(mark) + "\n";
    [[maybe_unused]] const auto wrote = ::write(STDOUT_FILENO, line.data(), line.size());
}

// The processor time each thread of a process has taken, in seconds, by the thread's name.
std::map<std::string, double> threadSeconds(qint64 pid) {
    std::map<std::string, double> seconds;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (std::filesystem::directory_iterator task(tasks, error), end; !error && task != end;
         task.increment(error)) {
        std::ifstream file(task->path() / "stat");
        const std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
        const std::size_t open = text.find('(');
        const std::size_t close = text.rfind(')');
        if (open == std::string::npos || close == std::string::npos) {
            continue;
        }
        // After the name: the state, then fields 4 to 13, then the user and system times in ticks.
        std::istringstream fields(text.substr(close + 2));
        std::string field;
        for (int i = 3; i <= 13; ++i) {
            fields >> field;
        }
        double user = 0;
        double system = 0;
        fields >> user >> system;
        seconds[text.substr(open + 1, close - open - 1)] +=
            (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    return seconds;
}

using ChatLogKilledClient = ChatLogTest;

// The client side, run only in the process the test below starts, and killed there.
TEST_F(ChatLogKilledClient, DISABLED_Client) {
    const int port = qEnvironmentVariableIntValue(portVariable);
    const std::string last = qEnvironmentVariable(lastVariable).toStdString();
    ASSERT_GT(port, 0);
    defaults->set(Transcripts::Keys::folder,
                  qEnvironmentVariable("VELMORIN_KILLED_CLIENT_LOGS").toStdString());
    ManualTimers timers;
    ChatClient::Environment environment{
        .defaults = defaults.get(), .timers = &timers, .random = [] { return 0.5; }};
    environment.services.transcripts = std::make_shared<FileTranscripts>(*defaults);
    ChatClient client(std::move(environment));
    QObject::connect(&client.conversations(), &Conversations::linesAppended,
                     [&](const std::string& key, int, int) {
                         if (key == last) {
                             say(lastMark);
                         }
                     });
    // A group chat's line is shown in its window, or as its newest in the buddy list.
    const std::string chat = qEnvironmentVariable(chatVariable).toStdString();
    const bool window = qEnvironmentVariable(windowVariable) == "open";
    GroupChats& chats = client.groupChats();
    QObject::connect(&chats, &GroupChats::groupChatsChanged, [&] {
        if (window && chats.groupChats().contains(chat) && !chats.groupChatLines().contains(chat)) {
            chats.windowShown(chat, true);
            chats.loadGroupChatHistory(chat);
        }
    });
    // A long chat keeps only its newest lines, and a trim reads them afresh.
    const auto newest = [&](const std::string& id) {
        if (id == chat && !chats.linesOf(id).empty() && chats.linesOf(id).back().text == last) {
            say(lastMark);
        }
    };
    QObject::connect(&chats, &GroupChats::linesAppended,
                     [&](const std::string& id, int, int) { newest(id); });
    QObject::connect(&chats, &GroupChats::linesReplaced, newest);
    QObject::connect(&chats, &GroupChats::groupChatChanged, [&](const std::string& id) {
        if (id == chat && !window &&
            chats.groupChats().at(id).lastAt ==
                qEnvironmentVariable("VELMORIN_KILLED_CLIENT_AT").toLongLong()) {
            say(lastMark);
        }
    });
    client.signOn(
        {.host = "127.0.0.1", .port = static_cast<uint16_t>(port), .name = "Ada", .password = "lovelace"});
    ASSERT_TRUE(QTest::qWaitFor([&] { return client.state() == ChatClient::State::signedOn; }, 15'000));
    say(signedOnMark);
    QTest::qWait(1'000'000);
}

// The outside side, run only in the process the test below starts: an outside TOC account logging to
// the same kind of files.
TEST_F(ChatLogKilledClient, DISABLED_OutsideClient) {
    const int port = qEnvironmentVariableIntValue(portVariable);
    const QString last = qEnvironmentVariable(lastVariable);
    ASSERT_GT(port, 0);
    defaults->set(Transcripts::Keys::folder,
                  qEnvironmentVariable("VELMORIN_KILLED_CLIENT_LOGS").toStdString());
    NetworkServices services;
    services.transcripts = std::make_shared<FileTranscripts>(*defaults);
    Networks networks(*defaults, std::move(services));
    NetworkAccount account = NetworkAccount::make("Ada");
    account.host = "127.0.0.1";
    account.port = static_cast<uint16_t>(port);
    account.kind = AIMProtocol::toc;
    networks.save(account, "lovelace");
    const QUuid id = QUuid::fromString(QString::fromStdString(account.id));
    QObject::connect(networks.connection(id), &NetworkConnection::lineAppended,
                     [&](const QString& key, const QUuid&) {
                         if (key == last) {
                             say(lastMark);
                         }
                     });
    networks.signOn(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return networks.connection(id)->isOnline(); }, 15'000));
    say(signedOnMark);
    QTest::qWait(1'000'000);
}

// A burst into the killed client, and the lines it should find on disk afterwards.
struct Burst {
    int count = 0;
    // The client test run in the child process.
    const char* client = "DISABLED_Client";
    // The client's variables, and what shows the last line.
    std::map<QString, QString> variables;
    std::function<void()> send;
    // The lines missing from the day files, each checked; `first` names the first.
    std::function<int(std::string& first)> missing;
};

class ChatLogKilledBurst : public ChatLogKilledClient {
protected:
    // Runs the client, sends the burst, kills the client a second after its last line showed and
    // checks every line is on disk once the logs start again.
    void run(uint16_t port, const Burst& burst) {
        QProcess child;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(portVariable, QString::number(port));
        variables.insert("VELMORIN_KILLED_CLIENT_LOGS", QString::fromStdString(folder()));
        for (const auto& [name, value] : burst.variables) {
            variables.insert(name, value);
        }
        child.setProcessEnvironment(variables);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QByteArray output;
        QObject::connect(&child, &QProcess::readyReadStandardOutput,
                         [&] { output += child.readAllStandardOutput(); });
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests",
                     QStringLiteral("--gtest_filter=ChatLogKilledClient.") + burst.client});
        const auto shows = [&](std::string_view mark) {
            return output.contains(QByteArray(mark.data(), qsizetype(mark.size())));
        };
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return shows(signedOnMark) || child.state() == QProcess::NotRunning; }, 60'000));
        ASSERT_TRUE(shows(signedOnMark)) << output.toStdString();

        QElapsedTimer clock;
        clock.start();
        burst.send();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows(lastMark) || child.state() == QProcess::NotRunning; },
                                    900'000));
        ASSERT_TRUE(shows(lastMark)) << output.toStdString();
        const qint64 shown = clock.elapsed();
        QTest::qWait(1'000);
        const auto seconds = threadSeconds(child.processId());
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10'000));

        std::string first;
        const int placedBeforeTheKill = burst.count - burst.missing(first);
        // The next start of the logs places what the journal still held: a writer of its own, as this
        // test's may have placed an earlier run's journal of the same folder already.
        clock.restart();
        logs = std::make_unique<FileTranscripts>(*defaults);
        logs->flush();
        const qint64 replayed = clock.elapsed();
        const int lost = burst.missing(first);
        // The figures, for a burst run by hand: the client's main thread shows the lines, the log writer
        // has to keep up with it.
        std::cout << burst.count << " lines shown in " << shown << " ms, " << placedBeforeTheKill
                  << " in day files at the kill, " << burst.count - lost
                  << " after the next start (placed in " << replayed << " ms); processor time:";
        for (const auto& [name, taken] : seconds) {
            std::cout << " " << name << " " << taken << " s";
        }
        std::cout << "\n";
        EXPECT_EQ(lost, 0) << "of " << burst.count << " lines shown in " << shown
                           << " ms, first missing from " << first;
    }

    // Senders' day files under `me` that don't hold their header and their one line ending as `wanted`
    // says: nothing yet is expected of them. Each sender's account is `firstNumber` counted on, when given.
    int missingIMs(const std::string& me, int senders, const std::function<std::string(int)>& wanted,
                   std::string& first, std::optional<int64_t> firstNumber = std::nullopt) {
        int count = 0;
        first.clear();
        for (int i = 0; i < senders; ++i) {
            const std::optional<int64_t> number =
                firstNumber ? std::optional(*firstNumber + i) : std::nullopt;
            const auto lines = fileLines(Transcripts::fileURL(
                Transcripts::IM{.me = me, .buddy = sender(i), .number = number}, at, folder()));
            if (lines.size() != 2 || !lines[1].ends_with(wanted(i))) {
                EXPECT_TRUE(lines.empty()) << sender(i) << " has " << lines.size() << " lines";
                count += 1;
                first = first.empty() ? sender(i) : first;
            }
        }
        return count;
    }

    static int sized(const char* variable, int otherwise) {
        return qEnvironmentVariableIsSet(variable) ? qEnvironmentVariableIntValue(variable) : otherwise;
    }

    // Whole seconds, so that the day files' stamps read back as sent.
    const int64_t now = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000;
    const Date at = ChatLine::date(now);
};

TEST_F(ChatLogKilledBurst, EveryLineShownIsOnDiskOneSecondAfterTheLastOfABurst) {
    const int senders = sized("VELMORIN_BURST_SENDERS", 1'000);
    // Each sender's account, whose day files their lines go to.
    constexpr int64_t firstNumber = 1'000;
    LoopbackServer server;
    server.addAccount("Ada", "lovelace");
    run(server.port(),
        {.count = senders,
         .variables = {{lastVariable, QString::fromStdString(sender(senders - 1))}},
         .send =
             [&] {
                 for (int i = 0; i < senders; ++i) {
                     server.send("Ada", server::Im{.from = sender(i),
                                                   .text = "line " + std::to_string(i),
                                                   .id = "m" + std::to_string(i),
                                                   .at = now,
                                                   .fromNumber = firstNumber + i});
                 }
             },
         .missing =
             [&](std::string& first) {
                 return missingIMs(
                     "Ada", senders,
                     [&](int i) {
                         return Transcripts::format(
                             ChatLine::make(
                                 {.from = sender(i), .text = "line " + std::to_string(i), .time = at}),
                             true);
                     },
                     first, firstNumber);
             }});
}

// The same for an outside account's IMs: its connection logs each line as it shows it, at the
// client's own time.
TEST_F(ChatLogKilledBurst, EveryOutsideLineShownIsOnDiskOneSecondAfterTheLastOfABurst) {
    const int senders = sized("VELMORIN_BURST_SENDERS", 1'000);
    aimtest::LoopbackTOCServer server{
        build_info::tocAuthorizerHost.empty() ? "127.0.0.1" : std::string(build_info::tocAuthorizerHost)};
    ASSERT_TRUE(server.start());
    server.addAccount("Ada", "lovelace");
    NetworkAccount account = NetworkAccount::make("Ada");
    account.host = "127.0.0.1";
    run(server.port(),
        {.count = senders,
         .client = "DISABLED_OutsideClient",
         .variables = {{lastVariable, QString::fromStdString(sender(senders - 1))}},
         .send =
             [&] {
                 for (int i = 0; i < senders; ++i) {
                     server.inject("Ada", "IM_IN2:" + sender(i) + ":F:F:line " + std::to_string(i));
                 }
             },
         .missing =
             [&](std::string& first) {
                 return missingIMs(
                     account.logName(), senders,
                     [&](int i) {
                         return Transcripts::format(
                             ChatLine::make({.from = sender(i), .text = "line " + std::to_string(i)}), false);
                     },
                     first);
             }});
}

// One group chat's lines, the last timed a second after the rest so that the client tells it by its time.
TEST_F(ChatLogKilledBurst, EveryGroupChatLineShownIsOnDiskOneSecondAfterTheLastOfABurst) {
    const int count = sized("VELMORIN_BURST_GROUP_LINES", 2'000);
    const std::string text = "line " + std::to_string(count - 1);
    const std::string day = path("Ada/Group Chats/" + Transcripts::groupChatFolder(burstChat, "Friends"));
    for (const std::string window : {"open", "closed"}) {
        SCOPED_TRACE(window);
        std::filesystem::remove_all(folder());
        LoopbackServer server;
        server.addAccount("Ada", "lovelace");
        run(server.port(),
            {.count = count,
             .variables = {{lastVariable, QString::fromStdString(text)},
                           {chatVariable, QString::fromStdString(std::string(burstChat))},
                           {windowVariable, QString::fromStdString(window)},
                           {"VELMORIN_KILLED_CLIENT_AT", QString::number(now + 1'000)}},
             .send =
                 [&] {
                     server.send("Ada", server::GroupChats{.list = {GroupChat{.id = std::string(burstChat),
                                                                              .name = "Friends"}}});
                     for (int i = 0; i < count; ++i) {
                         server.send("Ada", server::GroupChatMessageMessage{
                                                .message = {.id = "g" + std::to_string(i),
                                                            .seq = i + 1,
                                                            .chat = std::string(burstChat),
                                                            .kind = "message",
                                                            .from = "Bob",
                                                            .text = "line " + std::to_string(i),
                                                            .at = i + 1 == count ? now + 1'000 : now}});
                     }
                 },
             // The day file holds each line once, in order.
             .missing =
                 [&](std::string& first) {
                     std::vector<std::string> lines;
                     std::error_code error;
                     for (std::filesystem::directory_iterator file(day, error), end; !error && file != end;
                          file.increment(error)) {
                         if (file->path().extension() == ".txt") {
                             for (std::string& line : fileLines(file->path().string())) {
                                 if (!line.starts_with("Velmorin group chat:")) {
                                     lines.push_back(std::move(line));
                                 }
                             }
                         }
                     }
                     std::set<std::string> once;
                     for (const std::string& line : lines) {
                         EXPECT_TRUE(once.insert(line).second) << line << " logged twice";
                     }
                     int missed = 0;
                     first.clear();
                     for (int i = 0; i < count; ++i) {
                         const Date time = i + 1 == count ? ChatLine::date(now + 1'000) : at;
                         const std::string wanted = Transcripts::format(
                             ChatLine::make(
                                 {.from = "Bob", .text = "line " + std::to_string(i), .time = time}),
                             true);
                         if (!once.contains(wanted)) {
                             missed += 1;
                             first = first.empty() ? wanted : first;
                         }
                     }
                     return missed;
                 }});
    }
}

} // namespace
} // namespace velmorin::testing
