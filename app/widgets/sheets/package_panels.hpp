#pragma once
// What the skin and sound-pack installers share: the file panel that picks a package, and the alert
// that says how installing an opened package went.
#include "app/widgets/text/outside_text.hpp"

#include <QString>

#include <exception>
#include <functional>

class QMessageBox;
class QWidget;

namespace velmorin::PackagePanels {

// A window-modal panel for one existing file, from the home folder; `chosen` gets the file picked.
void chooseFile(QWidget* parent, const QString& title, const QString& filter,
                std::function<void(const QString&)> chosen);

struct Outcome {
    // The alert's words, a package's name among them.
    Sentence title;
    Sentence text;
    enum class Kind { installed, failed } kind = Kind::installed;
};
// Why a package couldn't be installed, when reading or writing it failed: the app's words, with the
// file's name as outside text, never the library's message with the whole path.
Sentence problem(const std::exception& error);

// Puts up the alert (plain text; a warning for a failure) as what arrives is put up, quietly, without
// the keys; deleted once closed.
QMessageBox* say(QWidget* window, const char* objectName, const Outcome& outcome);

} // namespace velmorin::PackagePanels
