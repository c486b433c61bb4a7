// The program asked only about itself: --help and --version, long or short, print and end with status 0
// before anything needs a display or a session bus, and the usage names every option the program takes.
// An option the program doesn't know, or one without its value, is named on standard error with where to
// find the options, and the program ends with status 2 before any window; Qt's own options still work.
#include "app/screenshots/snapshots.hpp"
#include "app/shell/command_line.hpp"
#include "app/shell/start_up_rules.hpp"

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
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
                       QStringLiteral("unix:path=/nonexistent/bus"));
    // Only the output and the status are asked about; the leak report would change the status.
    environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
    return environment;
}

struct Finished {
    // -1 for a program that crashed or never ended.
    int status = -1;
    std::string out;
    std::string err;
};

Finished runWithoutADesktop(const QStringList& arguments) {
    QProcess program;
    program.setProcessEnvironment(withoutADesktop());
    program.start(QStringLiteral(VELMORIN_PROGRAM), arguments);
    Finished finished;
    if (program.waitForFinished(30'000) && program.exitStatus() == QProcess::NormalExit) {
        finished.status = program.exitCode();
    }
    finished.out = program.readAllStandardOutput().toStdString();
    finished.err = program.readAllStandardError().toStdString();
    return finished;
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
        const Finished run = runWithoutADesktop(one.arguments);
        EXPECT_EQ(run.status, 0) << run.err;
        const std::string& said = run.out;
        if (one.usage) {
            EXPECT_EQ(said.rfind("Usage: velmorin [options] [links and files]\n\nVelmorin 0.63.2 (93), ", 0),
                      0U)
                << said;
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

TEST(CommandLineOfTheProgram, AfterTwoDashesNothingIsAnOption) {
    // Files named like options, given after "--", are files to open: no help, no version, no screenshot
    // mode, no printed menus, no dark pictures.
    const std::vector<std::string> files{"velmorin",      "--",          "-h",    "--version",
                                         "--print-menus", "--snapshots", "shots", "--dark"};
    EXPECT_EQ(CommandLine::answer(files), std::nullopt);
    EXPECT_EQ(CommandLine::problem(files), std::nullopt);
    EXPECT_EQ(Snapshots::requestedDirectory(files), std::nullopt);
    EXPECT_FALSE(StartUpRules::printsMenus(files));
    EXPECT_EQ(StartUpRules::openedItems(files).size(), 6U);
    // Before "--" they are options as ever.
    const std::vector<std::string> options{"velmorin", "--print-menus", "--snapshots", "shots", "--", "-v"};
    EXPECT_TRUE(StartUpRules::printsMenus(options));
    EXPECT_EQ(Snapshots::optionValue(options, "--snapshots"), "shots");
    EXPECT_EQ(CommandLine::answer(options), std::nullopt);
    EXPECT_NE(CommandLine::answer({"velmorin", "-v", "--", "-v"}), std::nullopt);
}

TEST(CommandLineOfTheProgram, AnUnknownOptionOrAMissingValueIsNamed) {
    const std::string help = "\nTry 'velmorin --help' for the options it takes.\n";
    const struct {
        std::vector<std::string> arguments;
        std::optional<std::string> problem;
    } cases[] = {
        {{"velmorin"}, std::nullopt},
        {{"velmorin", "velmorin://add/ada", "Retro.velskin", "--dark"}, std::nullopt},
        {{"velmorin", "--snapshots", "shots", "--colorway", "mint", "--skin", "a.velskin"}, std::nullopt},
        // After "--" everything is a file, whatever it starts with.
        {{"velmorin", "--", "--odd.velskin", "--"}, std::nullopt},
        {{"velmorin", "-"}, std::nullopt},
        {{"velmorin", "--bogus"}, "velmorin: unknown option '--bogus'" + help},
        {{"velmorin", "velmorin://add/ada", "-x"}, "velmorin: unknown option '-x'" + help},
        // Only the forms the table names: no value glued on with "=".
        {{"velmorin", "--skin=a.velskin"}, "velmorin: unknown option '--skin=a.velskin'" + help},
        {{"velmorin", "--snapshots"}, "velmorin: option '--snapshots' needs a value: --snapshots DIR" + help},
        {{"velmorin", "--snapshots", "--dark"},
         "velmorin: option '--snapshots' needs a value: --snapshots DIR" + help},
        {{"velmorin", "--dark", "--colorway"},
         "velmorin: option '--colorway' needs a value: --colorway ID" + help},
        // Qt's own options are taken as Qt takes them, with one dash or two, their values skipped.
        {{"velmorin", "-platform", "offscreen", "--platform", "xcb", "-style=fusion", "-style", "fusion",
          "-reverse"},
         std::nullopt},
        {{"velmorin", "-platform", "offscreen", "--bogus"}, "velmorin: unknown option '--bogus'" + help},
        {{"velmorin", "--snapshots", "-platform", "offscreen"},
         "velmorin: option '--snapshots' needs a value: --snapshots DIR" + help},
        {{"velmorin", "--dark", "-platform"},
         "velmorin: option '-platform' needs a value: -platform VALUE" + help},
        {{"velmorin", "-platformx"}, "velmorin: unknown option '-platformx'" + help},
        {{"velmorin", "-platform=offscreen"}, "velmorin: unknown option '-platform=offscreen'" + help},
    };
    for (const auto& one : cases) {
        EXPECT_EQ(CommandLine::problem(one.arguments), one.problem) << one.arguments.back();
    }
}

TEST(CommandLineOfTheProgram, ABadOptionEndsTheProgramWithStatus2BeforeAnyWindow) {
    // No display and no platform named: the options are checked before Qt would need one and abort.
    const struct {
        QStringList arguments;
        const char* said;
    } cases[] = {
        {{QStringLiteral("--bogus")}, "velmorin: unknown option '--bogus'\n"},
        {{QStringLiteral("--snapshots")}, "velmorin: option '--snapshots' needs a value: --snapshots DIR\n"},
        {{QStringLiteral("velmorin://add/ada"), QStringLiteral("--dark"), QStringLiteral("-x")},
         "velmorin: unknown option '-x'\n"},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), QStringLiteral("--bogus")},
         "velmorin: unknown option '--bogus'\n"},
        {{QStringLiteral("--snapshots"), QStringLiteral("-platform"), QStringLiteral("offscreen")},
         "velmorin: option '--snapshots' needs a value: --snapshots DIR\n"},
    };
    for (const auto& one : cases) {
        SCOPED_TRACE(one.arguments.join(u' ').toStdString());
        const Finished run = runWithoutADesktop(one.arguments);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err, std::string(one.said) + "Try 'velmorin --help' for the options it takes.\n");
    }
}

} // namespace
} // namespace velmorin
