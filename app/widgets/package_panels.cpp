/*
 * Opens a file panel or a message box without blocking the caller: both functions return at once,
 * the user's answer comes later, and each dialog deletes itself once closed.
 */
#include "app/widgets/package_panels.hpp"
#include "app/widgets/plain_text.hpp"

#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace velmorin::PackagePanels {

void chooseFile(QWidget* parent, const QString& title, const QString& filter, std::function<void(const QString&)> chosen) {
    auto* panel = new QFileDialog(parent, title, QDir::homePath(), filter);
    panel->setObjectName("installPanel");
    panel->setFileMode(QFileDialog::ExistingFile);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    // The parent is the connection's context, so the callback can't run once the parent has been
    // destroyed.
    QObject::connect(panel, &QFileDialog::fileSelected, parent, [chosen = std::move(chosen)](const QString& file) {
        if (!file.isEmpty()) {
            chosen(file);
        }
    });
    panel->open();
}

// The returned box lives only until it is closed; a caller that keeps it longer needs a QPointer.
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
    alert->open();
    return alert;
}

} // namespace velmorin::PackagePanels
