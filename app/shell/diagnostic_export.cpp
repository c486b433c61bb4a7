#include "app/shell/diagnostic_export.hpp"

#include "clientkit/logging/diagnostic_log.hpp"
#include "clientkit/logging/log.hpp"

#include <QFileDialog>
#include <QMessageBox>
#include <QStandardPaths>

namespace velmorin {

void exportDiagnosticLog(const std::optional<std::string>& server, QWidget* parent) {
    auto* dialog = new QFileDialog(parent, QStringLiteral("Export Diagnostic Log"),
                                   QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
                                       QStringLiteral("/Velmorin diagnostic log.txt"));
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::fileSelected, dialog, [server, parent](const QString& file) {
        try {
            DiagnosticLog::shared().exportTo(file.toStdString(), server);
        } catch (const std::exception& error) {
            Log::app().error(std::string("diagnostic log export failed: ") + error.what());
            auto* alert = new QMessageBox(QMessageBox::Warning, QStringLiteral("Couldn't export the diagnostic log"),
                                          QString::fromStdString(error.what()), QMessageBox::Ok, parent);
            alert->setAttribute(Qt::WA_DeleteOnClose);
            alert->open();
        }
    });
    dialog->open();
}

} // namespace velmorin
