#include "app/widgets/sheets/package_panels.hpp"
#include "app/frame/keyboard_focus.hpp"
#include "app/platform/desktop_calls.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/text/plain_text.hpp"

#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>

#include <filesystem>
#include <system_error>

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

Sentence problem(const std::exception& error) {
    const auto* file = dynamic_cast<const std::filesystem::filesystem_error*>(&error);
    if (file == nullptr) {
        // A library's own text is for a developer, not the member.
        return "Something went wrong on this computer while installing it.";
    }
    // The name alone: the whole path is long, and says where the member's folders are.
    const std::string name = file->path1().filename().string();
    const std::error_code code = file->code();
    if (name.empty()) {
        return "Couldn't read or write a file it needs.";
    }
    if (code == std::errc::no_such_file_or_directory) {
        return Sentence::of("\u201C%1\u201D is no longer there.", {name});
    }
    if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted ||
        code == std::errc::read_only_file_system) {
        return Sentence::of("Velmorin isn't allowed to read or write \u201C%1\u201D.", {name});
    }
    if (code == std::errc::no_space_on_device || code == std::errc::file_too_large) {
        return Sentence::of("There's no room left on the disk for \u201C%1\u201D.", {name});
    }
    return Sentence::of("Couldn't read or write \u201C%1\u201D.", {name});
}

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
