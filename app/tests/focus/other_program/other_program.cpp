// Another program on the member's desktop, for the focus tests: one field in a window of its own, in a
// process of its own. It tells the test on its standard output, a line each: its window's id once it
// is shown, each time it gains or loses the keys, and its text after every change.
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QString>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toUtf8().constData(), stdout);
    std::fflush(stdout);
}

class Field : public QLineEdit {
protected:
    void changeEvent(QEvent* event) override {
        QLineEdit::changeEvent(event);
        if (event->type() == QEvent::ActivationChange) {
            say(isActiveWindow() ? QStringLiteral("active") : QStringLiteral("inactive"));
        }
    }
};

} // namespace

// Arguments: where its window goes on the screen, x and y.
int main(int argc, char** argv) {
    QApplication application(argc, argv);
    const QStringList arguments = QApplication::arguments();
    Field field;
    field.setWindowTitle(QStringLiteral("Another program"));
    field.resize(360, 40);
    if (arguments.size() >= 3) {
        field.move(arguments.at(1).toInt(), arguments.at(2).toInt());
    }
    QObject::connect(&field, &QLineEdit::textChanged, [](const QString& text) { say("text " + text); });
    field.show();
    say("window " + QString::number(field.winId()));
    return QApplication::exec();
}
