#include "app/shell/run.hpp"

#include "app/appearance/app_style.hpp"
#include "app/screenshots/snapshots.hpp"
#include "app/shell/app_delegate.hpp"
#include "app/shell/command_line.hpp"
#include "app/shell/installation.hpp"
#include "app/shell/instance_hand_off.hpp"
#include "app/shell/start_up_rules.hpp"
#include "app/shell/velmorin_app.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/text/exact_label_copy.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "clientkit/platform/termination_signal.hpp"

#include <QApplication>

#include <cstdio>
#include <optional>

namespace velmorin {
namespace {

std::vector<std::string> strings(const QStringList& list) {
    std::vector<std::string> out;
    for (const QString& item : list) {
        out.push_back(item.toStdString());
    }
    return out;
}

} // namespace

int runVelmorin(int argc, char** argv) {
    // The command line as started, before Qt takes its own options out: the launch guard runs it again.
    const std::vector<std::string> original(argv, argv + argc);
    // Asked only about the program: answered before any window, display or session bus is needed.
    if (const std::optional<std::string> answer = CommandLine::answer(original)) {
        std::fputs(answer->c_str(), stdout);
        return 0;
    }
    // Before QApplication, which aborts where there is no display: a wrong option is said wherever.
    if (const std::optional<std::string> problem = CommandLine::problem(original)) {
        std::fputs(problem->c_str(), stderr);
        return 2;
    }
    // Before QApplication and everything else that starts a thread: the program is replaced while it
    // is one thread, with nothing begun that the new one would find half done.
    Installation::relaunchWithoutLibraryOverrides(original);
    QApplication application(argc, argv);
    const std::vector<std::string> arguments = strings(QApplication::arguments());
    QApplication::setApplicationName(QStringLiteral("Velmorin"));
    QApplication::setDesktopFileName(QStringLiteral("org.velmorin.Velmorin"));
    QApplication::setWindowIcon(Symbols::appIcon());
    QApplication::setStyle(AppStyle::create());
    PlainByDefault::install(application);
    ExactLabelCopy::install(application);
    // Every quit goes through the delegate first, also the one after the last window closes.
    QApplication::setQuitOnLastWindowClosed(false);

    const bool screenshots = Snapshots::requestedDirectory(arguments).has_value();
    InstanceHandOff* handOff = nullptr;
    std::unique_ptr<VelmorinApp> app;
    if (!screenshots) {
        handOff = InstanceHandOff::claim(QDBusConnection::sessionBus(),
                                         {.reopen =
                                              [&app] {
                                                  if (app) {
                                                      app->reopen();
                                                  }
                                              },
                                          .open =
                                              [&app](const std::vector<QString>& urls) {
                                                  if (app) {
                                                      app->openItems(urls);
                                                  }
                                              }},
                                         &application);
        if (handOff == nullptr &&
            InstanceHandOff::handTo(QDBusConnection::sessionBus(), StartUpRules::openedItems(arguments))) {
            return 0;
        }
    }
    app = std::make_unique<VelmorinApp>(arguments);
    TerminationSignal termination([&app] { app->quit(); });
    QObject::connect(&application, &QGuiApplication::lastWindowClosed, app.get(), [&app] { app->quit(); });
    app->start();
    const std::optional<int> quitWhileStarting = app->quitStatus();
    const int status = quitWhileStarting ? *quitWhileStarting : QApplication::exec();
    app.reset();
    return status;
}

} // namespace velmorin
