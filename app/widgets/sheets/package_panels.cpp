#include "app/widgets/sheets/package_panels.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/platform/desktop_calls.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/text/plain_text.hpp"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>

namespace velmorin::PackagePanels {

void chooseFile(QWidget* parent, const QString& title, const QString& filter,
                std::function<void(const QString&)> chosen) {
    auto* panel = DesktopCalls::panel(parent, title, QFileDialog::ExistingFile, filter);
    panel->setObjectName("installPanel");
    QObject::connect(panel, &QFileDialog::fileSelected, parent,
                     [chosen = std::move(chosen)](const QString& file) {
                         if (!file.isEmpty()) {
                             chosen(file);
                         }
                     });
    panel->open();
}

namespace {

constexpr int informativeWidth = 260;

} // namespace

QMessageBox* say(QWidget* window, const char* objectName, const Outcome& outcome) {
    auto* alert = new QMessageBox(window);
    alert->setObjectName(objectName);
    alert->setAttribute(Qt::WA_DeleteOnClose);
    alert->setTextFormat(Qt::PlainText);
    if (outcome.kind == Outcome::Kind::failed) {
        alert->setIcon(QMessageBox::Warning);
    }
    PlainText::setText(*alert, outcome.title);
    PlainText::setInformativeText(*alert, outcome.text);
    // An alert is as wide as its title: a short name would leave the words under it in a column of a
    // few words each. They keep the width of an alert's text in the face they are drawn in.
    if (auto* text = alert->findChild<QLabel*>(QStringLiteral("qt_msgbox_informativelabel"))) {
        FaceSizes::hold(*text, {.minimumWidth = informativeWidth});
    }
    // A package comes from a file handed over by another program, where the member may still be typing:
    // its alert waits beside its window, as whatever else arrives does.
    KeyboardFocus::present(*alert, WindowOpening::bySession);
    return alert;
}

} // namespace velmorin::PackagePanels
