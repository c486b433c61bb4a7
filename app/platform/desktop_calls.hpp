#pragma once
// Every call this app makes to the desktop goes through here: a web page handed to the browser, a
// folder or an item handed to the file manager, a panel that picks a file or a folder. The desktop may
// have no handler for any of them (a bare session has no browser and no file manager), and Qt only
// answers false; here a call that fails says so, in the window that asked, so nothing the member asks
// for ends in silence. Panels start in the folder the member last chose one in, else in their home.
#include <QFileDialog>
#include <QString>
#include <QUrl>

#include <functional>

class QDBusConnection;
class QMessageBox;
class QWidget;

namespace velmorin::DesktopCalls {

// Opens the web page (or any address but a file's) with the desktop's handler for its scheme. False
// when none took it; the window that asked then shows why, with the address to copy. With no window
// given, the active one asked, else the main one, else none shows it.
bool openPage(const QUrl& page, QWidget* asking);
// Opens the folder in the file manager; false, said the same way, when nothing opened it.
bool showFolder(const QString& folder, QWidget* asking);
// Shows the item selected in the file manager when it exists (org.freedesktop.FileManager1 on the
// bus), else its folder opened; an item that doesn't exist shows its parent folder, when that exists.
// What can't be shown is said as showFolder says it.
void revealItem(const QString& path, QWidget* asking);
void revealItem(const QString& path, QWidget* asking, const QDBusConnection& bus);

// The window that alerts when nothing on the desktop answered, and where the alert of the last
// failure went (tests, and the window's own checks).
QWidget* askingWindow(QWidget* asking);
QMessageBox* lastFailure();

// A window-modal panel for picking, deleted once closed, starting in the last folder chosen in any
// panel (or the member's home); the folder of what the member picks is remembered for the next. The
// caller sets it up further (a save, a file name to start with) and opens it.
QFileDialog* panel(QWidget* parent, const QString& title, QFileDialog::FileMode mode,
                   const QString& filter = {});
QString startFolder();
void rememberFolder(const QString& chosen);
// Forgets the remembered folder (tests).
void forgetFolder();

} // namespace velmorin::DesktopCalls
