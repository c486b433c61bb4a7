#pragma once
// "Export Diagnostic Log…": asks where to save, writes the diagnostic log there off the main thread,
// then shows the file in the file manager. A failure is logged and shown in an alert.
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace velmorin {

// "Velmorin diagnostics 2025-03-07.txt", the date taken in UTC.
QString diagnosticExportName(const QDateTime& now);

// `busy` is told true when the export starts writing and false when it has ended.
void exportDiagnosticLog(const std::optional<std::string>& server, QWidget* parent,
                         std::function<void(bool)> busy = {});

} // namespace velmorin
