// Cases for the desktop calls check: a link opened, a label that opens its own links and a file panel
// made or run by hand are found; the same through DesktopCalls, and a label that leaves its links to
// the window, are not. Read, never built.
void opened(const QUrl& page) { QDesktopServices::openUrl(page); }
void ownLinks(QLabel* view) { view->setOpenExternalLinks(true); }
void byHand(QWidget* window) { auto* panel = new QFileDialog(window, title); }
void nested(QWidget* window) { const QString file = QFileDialog::getSaveFileName(window); }
void throughTheOnePlace(QWidget* window, const QUrl& page) {
    DesktopCalls::openPage(page, window);
    auto* panel = DesktopCalls::panel(window, title, QFileDialog::ExistingFile);
}
void leftToTheWindow(QLabel* view) { view->setOpenExternalLinks(false); }
