// The program asked only about itself: --help and --version, long or short, print and end with status 0
// before anything needs a display or a session bus, and the usage names every option the program takes.
#include "app/shell/command_line.hpp"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

QProcessEnvironment withoutADesktop() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    // Only the output and the status are asked about; the leak report would change the status.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return environment;
}

TEST(CommandLineOfTheProgram, HelpAndVersionPrintAndEndWithoutADisplay) {
    const struct {
        QStringList arguments;
        bool usage;
    } cases[] = {
        {{QStringLiteral("--help")}, true},
        {{QStringLiteral("-h")}, true},
        {{QStringLiteral("velmorin://add/ada"), QStringLiteral("--help")}, true},
        {{QStringLiteral("--version")}, false},
        {{QStringLiteral("-v")}, false},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.arguments.join(u' ').toStdString());
        QProcess program;
        program.setProcessEnvironment(withoutADesktop());
        program.start(QStringLiteral(VELMORIN_PROGRAM), one.arguments);
        ASSERT_TRUE(program.waitForFinished(30'000));
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(program.exitCode(), 0) << program.readAllStandardError().toStdString();
        const std::string said = program.readAllStandardOutput().toStdString();
        if (one.usage) {
            EXPECT_EQ(said.rfind("Usage: velmorin [options] [links and files]\n\nVelmorin 0.63.2 (93), ", 0), 0U) << said;
            for (const CommandLineOption& option : CommandLine::options()) {
                EXPECT_NE(said.find(std::string(option.name)), std::string::npos) << option.name;
            }
            EXPECT_NE(said.find("  --snapshots DIR "), std::string::npos) << said;
            EXPECT_NE(said.find("  -v, --version "), std::string::npos) << said;
        } else {
            EXPECT_EQ(said, "Velmorin 0.63.2 (93)\n");
        }
    }
}

} // namespace
} // namespace velmorin
