/*
 * Runs the export as a chain of callbacks: the save panel opens and the function returns, the
 * chosen file starts a background write, and its outcome ends in the file manager or an alert.
 * Whatever the later steps need is therefore captured by value. The override cursor and the busy
 * callback are switched on before the write and off in its completion, whether it failed or not.
 */
#include "app/shell/diagnostic_export.hpp"

#include "app/platform/background_task.hpp"
#include "app/platform/desktop_calls.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/logging/diagnostic_log.hpp"
#include "clientkit/logging/log.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>

namespace velmorin {

QString diagnosticExportName(const QDateTime& now) {
    // The date can differ from the member's own: 01:30 on 7 March at UTC+2 is still 6 March in
    // UTC, so the name ends in 03-06.
    return QStringLiteral("Velmorin diagnostics %1.txt").arg(now.toUTC().date().toString(Qt::ISODate));
}

void exportDiagnosticLog(const std::optional<std::string>& server, QWidget* parent,
                         std::function<void(bool)> busy) {
    auto* panel = DesktopCalls::panel(parent, QStringLiteral("Export Diagnostic Log"), QFileDialog::AnyFile,
                                      QStringLiteral("Plain text (*.txt)"));
    panel->setObjectName("exportPanel");
    panel->setAcceptMode(QFileDialog::AcceptSave);
    // Added by the dialog when the member types a name without a suffix.
    panel->setDefaultSuffix(QStringLiteral("txt"));
    panel->selectFile(diagnosticExportName(QDateTime::currentDateTimeUtc()));
    // The panel answers after this function has returned, so the server is copied rather than kept
    // by reference. The parent may be destroyed meanwhile; its QPointer then reads null.
    QObject::connect(panel, &QFileDialog::fileSelected, panel,
                     [server, parent = QPointer<QWidget>(parent), busy](const QString& file) {
                         if (file.isEmpty()) {
                             return;
                         }
                         // The busy cursor shows wherever the export was asked for; a pane may show more.
                         QApplication::setOverrideCursor(Qt::BusyCursor);
                         if (busy) {
                             busy(true);
                         }
                         // Writing waits for the log's own queue and copies both generations: not on the main
                         // thread.
                         runInBackground<std::optional<std::string>>(
                             QCoreApplication::instance(),
                             [file, server]() -> std::optional<std::string> {
                                 // The failure travels to the completion as text; an empty
                                 // optional means the file was written.
                                 try {
                                     DiagnosticLog::shared().exportTo(file.toStdString(), server);
                                     return std::nullopt;
                                 } catch (const std::exception& error) {
                                     return std::string(error.what());
                                 }
                             },
                             [file, parent, busy](const std::optional<std::string>& failure) {
                                 // Undone before the outcome is looked at, so neither branch can
                                 // leave the cursor or the pane busy.
                                 QApplication::restoreOverrideCursor();
                                 if (busy) {
                                     busy(false);
                                 }
                                 if (!failure) {
                                     DesktopCalls::revealItem(file, parent);
                                     return;
                                 }
                                 Log::app().error("diagnostic export failed: " + *failure);
                                 auto* alert =
                                     new QMessageBox(QMessageBox::Warning,
                                                     QStringLiteral("Couldn't export the diagnostic log"),
                                                     qs(*failure), QMessageBox::Ok, parent.data());
                                 alert->setObjectName("exportFailed");
                                 // The message is an exception's text; as plain text, any markup
                                 // characters in it are shown as they are.
                                 alert->setTextFormat(Qt::PlainText);
                                 // Nothing keeps a pointer to the alert, and open() returns at
                                 // once, so the alert deletes itself when closed.
                                 alert->setAttribute(Qt::WA_DeleteOnClose);
                                 alert->open();
                             });
                     });
    panel->open();
}

} // namespace velmorin
