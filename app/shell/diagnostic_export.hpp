#pragma once
// "Export Diagnostic Log…": asks where to save, then writes the diagnostic log there.
#include <optional>
#include <string>

class QWidget;

namespace velmorin {

void exportDiagnosticLog(const std::optional<std::string>& server, QWidget* parent);

} // namespace velmorin
