// A real session in a process of its own, logging to files, takes a burst of IMs from as many new
// senders from the loopback server, or an outside TOC account's connection the same from the loopback
// TOC server, and is killed (SIGKILL) one second after the last of them reached its conversation: once
// the logs start again, every line shown is in its day file, each once, whether it was placed before
// the kill or was still in the journal. VELMORIN_BURST_SENDERS sets a larger burst by hand.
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
#include <sstream>

#include <unistd.h>

namespace velmorin::testing {
namespace {

constexpr const char* portVariable = "VELMORIN_KILLED_CLIENT_PORT";
constexpr const char* lastVariable = "VELMORIN_KILLED_CLIENT_LAST";
constexpr std::string_view signedOnMark = "killed-client: signed on";
constexpr std::string_view lastMark = "killed-client: last line shown";

std::string sender(int i) { return "s" + std::to_string(i); }

void say(std::string_view mark) {
    const std::string line = std::string(mark) + "\n";
    [[maybe_unused]] const auto wrote = ::write(STDOUT_FILENO, line.data(), line.size());
}

// The processor time each thread of a process has taken, in seconds, by the thread's name.
std::map<std::string, double> threadSeconds(qint64 pid) {
    std::map<std::string, double> seconds;
    const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
    std::error_code error;
    for (std::filesystem::directory_iterator task(tasks, error), end; !error && task != end; task.increment(error)) {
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
        seconds[text.substr(open + 1, close - open - 1)] += (user + system) / static_cast<double>(::sysconf(_SC_CLK_TCK));
    }
    return seconds;
}

class ChatLogKilledClient : public ChatLogTest {
protected:
    // Starts the client test `client` in a process of its own logging to the test's folder; once it has
    // signed on to the server on `port`, `send` sends the burst, and one second after the client showed the
    // last line it is killed. Then every sender's day file under `me` must hold its one line, written as
    // `wanted` says, once the logs start again.
    void killedAfterABurst(const char* client, uint16_t port, const std::string& me, int senders,
                           const std::string& last, const std::function<void()>& send,
                           const std::function<std::string(int)>& wanted) {
        QProcess child;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        variables.insert(portVariable, QString::number(port));
        variables.insert(lastVariable, QString::fromStdString(last));
        variables.insert("VELMORIN_KILLED_CLIENT_LOGS", QString::fromStdString(folder()));
        child.setProcessEnvironment(variables);
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QByteArray output;
        QObject::connect(&child, &QProcess::readyReadStandardOutput, [&] { output += child.readAllStandardOutput(); });
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_also_run_disabled_tests", QStringLiteral("--gtest_filter=ChatLogKilledClient.") + client});
        const auto shows = [&](std::string_view mark) { return output.contains(QByteArray(mark.data(), qsizetype(mark.size()))); };
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows(signedOnMark) || child.state() == QProcess::NotRunning; }, 60'000));
        ASSERT_TRUE(shows(signedOnMark)) << output.toStdString();

        const Date at = ChatLine::date(QDateTime::currentMSecsSinceEpoch());
        QElapsedTimer clock;
        clock.start();
        send();
        ASSERT_TRUE(QTest::qWaitFor([&] { return shows(lastMark) || child.state() == QProcess::NotRunning; }, 900'000));
        ASSERT_TRUE(shows(lastMark)) << output.toStdString();
        const qint64 shown = clock.elapsed();
        QTest::qWait(1'000);
        const auto seconds = threadSeconds(child.processId());
        child.kill();
        ASSERT_TRUE(child.waitForFinished(10'000));

        // A day file holds its header and its one line, or nothing yet.
        std::string first;
        const auto missing = [&] {
            int count = 0;
            first.clear();
            for (int i = 0; i < senders; ++i) {
                const auto lines = fileLines(Transcripts::fileURL(Transcripts::IM{.me = me, .buddy = sender(i)}, at, folder()));
                if (lines.size() != 2 || !lines[1].ends_with(wanted(i))) {
                    EXPECT_TRUE(lines.empty()) << sender(i) << " has " << lines.size() << " lines";
                    count += 1;
                    first = first.empty() ? sender(i) : first;
                }
            }
            return count;
        };
        const int placedBeforeTheKill = senders - missing();
        // The next start of the logs places what the journal still held.
        clock.restart();
        logs->flush();
        const qint64 replayed = clock.elapsed();
        const int lost = missing();
        // The figures, for a burst run by hand: the client's main thread shows the lines, the log writer
        // has to keep up with it.
        std::cout << senders << " senders shown in " << shown << " ms, " << placedBeforeTheKill
                  << " lines in day files at the kill, " << senders - lost << " after the next start (placed in " << replayed
                  << " ms); processor time:";
        for (const auto& [name, taken] : seconds) {
            std::cout << " " << name << " " << taken << " s";
        }
        std::cout << "\n";
        EXPECT_EQ(lost, 0) << "of " << senders << " lines shown in " << shown << " ms, first missing from " << first;
    }
};

// The client side, run only in the process the test below starts, and killed there.
TEST_F(ChatLogKilledClient, DISABLED_Client) {
    const int port = qEnvironmentVariableIntValue(portVariable);
    const std::string last = qEnvironmentVariable(lastVariable).toStdString();
    ASSERT_GT(port, 0);
    defaults->set(Transcripts::Keys::folder, qEnvironmentVariable("VELMORIN_KILLED_CLIENT_LOGS").toStdString());
    ManualTimers timers;
    ChatClient::Environment environment{.defaults = defaults.get(), .timers = &timers, .random = [] { return 0.5; }};
    environment.services.transcripts = std::make_shared<FileTranscripts>(*defaults);
    ChatClient client(std::move(environment));
    QObject::connect(&client.conversations(), &Conversations::linesAppended, [&](const std::string& key, int, int) {
        if (key == last) {
            say(lastMark);
        }
    });
    client.signOn({.host = "127.0.0.1", .port = static_cast<uint16_t>(port), .name = "Ada", .password = "lovelace"});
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
    defaults->set(Transcripts::Keys::folder, qEnvironmentVariable("VELMORIN_KILLED_CLIENT_LOGS").toStdString());
    NetworkServices services;
    services.transcripts = std::make_shared<FileTranscripts>(*defaults);
    Networks networks(*defaults, std::move(services));
    NetworkAccount account = NetworkAccount::make("Ada");
    account.host = "127.0.0.1";
    account.port = static_cast<uint16_t>(port);
    account.kind = AIMProtocol::toc;
    networks.save(account, "lovelace");
    const QUuid id = QUuid::fromString(QString::fromStdString(account.id));
    QObject::connect(networks.connection(id), &NetworkConnection::lineAppended, [&](const QString& key, const QUuid&) {
        if (key == last) {
            say(lastMark);
        }
    });
    networks.signOn(id);
    ASSERT_TRUE(QTest::qWaitFor([&] { return networks.connection(id)->isOnline(); }, 15'000));
    say(signedOnMark);
    QTest::qWait(1'000'000);
}

int burstSenders() {
    return qEnvironmentVariableIsSet("VELMORIN_BURST_SENDERS") ? qEnvironmentVariableIntValue("VELMORIN_BURST_SENDERS") : 1'000;
}

TEST_F(ChatLogKilledClient, EveryLineShownIsOnDiskOneSecondAfterTheLastOfABurst) {
    const int senders = burstSenders();
    LoopbackServer server;
    server.addAccount("Ada", "lovelace");
    const int64_t now = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000;
    killedAfterABurst(
        "DISABLED_Client", server.port(), "Ada", senders, sender(senders - 1),
        [&] {
            for (int i = 0; i < senders; ++i) {
                server.send("Ada", server::Im{.from = sender(i), .text = "line " + std::to_string(i),
                                              .id = "m" + std::to_string(i), .at = now, .fromNumber = 1'000 + i});
            }
        },
        [&](int i) {
            return Transcripts::format(
                ChatLine::make({.from = sender(i), .text = "line " + std::to_string(i), .time = ChatLine::date(now)}), true);
        });
}

// The same for an outside account's IMs: its connection logs each line as it shows it, at the
// client's own time.
TEST_F(ChatLogKilledClient, EveryOutsideLineShownIsOnDiskOneSecondAfterTheLastOfABurst) {
    const int senders = burstSenders();
    aimtest::LoopbackTOCServer server{build_info::tocAuthorizerHost.empty() ? "127.0.0.1"
                                                                            : std::string(build_info::tocAuthorizerHost)};
    ASSERT_TRUE(server.start());
    server.addAccount("Ada", "lovelace");
    NetworkAccount account = NetworkAccount::make("Ada");
    account.host = "127.0.0.1";
    killedAfterABurst(
        "DISABLED_OutsideClient", server.port(), account.logName(), senders, sender(senders - 1),
        [&] {
            for (int i = 0; i < senders; ++i) {
                server.inject("Ada", "IM_IN2:" + sender(i) + ":F:F:line " + std::to_string(i));
            }
        },
        [&](int i) {
            return Transcripts::format(ChatLine::make({.from = sender(i), .text = "line " + std::to_string(i)}), false);
        });
}

} // namespace
} // namespace velmorin::testing
