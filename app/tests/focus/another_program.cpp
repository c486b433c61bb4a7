/*
 * Runs a second program as a child process and drives it with xdotool, so that clicks and keys
 * come through the X server. The child reports in lines on its standard output, which read() folds
 * into the window id, the active flag and the text; the waiting methods poll read() until the
 * state they want holds. started() has to succeed before either click, since it obtains the window
 * id they aim at.
 */
#include "app/tests/focus/another_program.hpp"

#include "app/tests/focus/window_manager_sync.hpp"
#include "clientkit/tests/eventually.hpp"

#include <QElapsedTimer>
#include <QStringList>

namespace velmorin::testing {
namespace {

bool ran(QProcess& process, const QStringList& arguments) {
    process.start(QStringLiteral("xdotool"), arguments);
    return eventually([&] { return process.state() == QProcess::NotRunning; }) &&
           process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// Takes the hexadecimal id after the '#': "window id # 0x1a00007, 0x0" gives 0x1a00007. Output
// without a '#' gives 0. The wait blocks without running the event loop, which
// clickHoldingTheClient() relies on.
unsigned long activeWindow() {
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    xprop.waitForFinished(5000);
    const QString told = QString::fromLatin1(xprop.readAllStandardOutput());
    return told.section(QLatin1Char('#'), 1).trimmed().section(QLatin1Char(','), 0, 0).toULong(nullptr, 16);
}

} // namespace

AnotherProgram::AnotherProgram(QPoint at) {
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(QStringLiteral(VELMORIN_OTHER_PROGRAM),
                   {QString::number(at.x()), QString::number(at.y())});
}

AnotherProgram::~AnotherProgram() {
    process_.kill();
    process_.waitForFinished(5000);
}

void AnotherProgram::read() {
    buffered_ += QString::fromUtf8(process_.readAllStandardOutput());
    // Takes whole lines only: after "text on" the buffer waits, and "e\n" in a later read
    // completes "text one".
    for (qsizetype end = buffered_.indexOf(QLatin1Char('\n')); end >= 0;
         end = buffered_.indexOf(QLatin1Char('\n'))) {
        const QString line = buffered_.left(end);
        buffered_.remove(0, end + 1);
        if (line.startsWith(QLatin1String("window "))) {
            window_ = line.mid(7).toULong();
        } else if (line == QLatin1String("active") || line == QLatin1String("inactive")) {
            active_ = line == QLatin1String("active");
        } else if (line.startsWith(QLatin1String("text "))) {
            text_ = line.mid(5).toStdString();
        } else if (line == QLatin1String("text")) {
            // An emptied field is told as the bare word, with no space after it.
            text_.clear();
        }
    }
}

bool AnotherProgram::started() {
    return eventually([this] {
               read();
               return window_ != 0;
           }) &&
           windowManagerCaughtUp();
}

bool AnotherProgram::click() {
    QProcess xdotool;
    return ran(xdotool,
               {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window_),
                QStringLiteral("60"), QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("1")});
}

// Both execute() and the xprop query block this thread, so none of its events run before the
// window is active. The limit is checked between queries, so a slow one can overrun it.
bool AnotherProgram::clickHoldingTheClient() {
    const int clicked = QProcess::execute(
        QStringLiteral("xdotool"),
        {QStringLiteral("mousemove"), QStringLiteral("--window"), QString::number(window_),
         QStringLiteral("60"), QStringLiteral("20"), QStringLiteral("click"), QStringLiteral("1")});
    QElapsedTimer waited;
    waited.start();
    while (clicked == 0 && !activeOnDesktop()) {
        if (waited.elapsed() > 5000) {
            return false;
        }
    }
    return clicked == 0;
}

bool AnotherProgram::hasKeys() {
    return eventually([this] {
        read();
        return active_;
    });
}

// True at once if the program has not yet said "active", as the flag starts false.
bool AnotherProgram::lostKeys() {
    return eventually([this] {
        read();
        return !active_;
    });
}

bool AnotherProgram::activeOnDesktop() const {
    // Without the zero test, an unknown window would match an unanswered query, both being 0.
    return window_ != 0 && activeWindow() == window_;
}

// Reads once without waiting, so callers poll it for text still on its way.
std::string AnotherProgram::text() {
    read();
    return text_;
}

XTyping::XTyping(const std::string& text, int pauseMs) {
    xdotool_.start(QStringLiteral("xdotool"), {QStringLiteral("type"), QStringLiteral("--delay"),
                                               QString::number(pauseMs), QString::fromStdString(text)});
}

// Twenty seconds cover about 285 keys at the default 70 ms pause.
bool XTyping::done() {
    return eventually([this] { return xdotool_.state() == QProcess::NotRunning; }, 20'000) &&
           xdotool_.exitStatus() == QProcess::NormalExit && xdotool_.exitCode() == 0;
}

bool pressThroughX(const QString& key) {
    QProcess xdotool;
    return ran(xdotool, {QStringLiteral("key"), key});
}

bool clickThroughX(const QWidget& widget) {
    const QPoint at = widget.mapToGlobal(widget.rect().center());
    QProcess xdotool;
    return ran(xdotool, {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                         QStringLiteral("click"), QStringLiteral("1")});
}

bool activateFromTheTaskbar(const QWidget& window) {
    QProcess xdotool;
    return ran(xdotool, {QStringLiteral("windowactivate"), QString::number(window.winId())});
}

} // namespace velmorin::testing
