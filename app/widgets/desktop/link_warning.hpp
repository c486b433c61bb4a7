#pragma once
// The gate every link clicked in a transcript or a profile passes: links that are not web links are
// dropped without a word, a secure page of the member's own server opens at once, and any other web
// link waits while an alert asks the member to open it, copy it or let it be. One gate per window
// that shows links; a newer link replaces one still waiting.
#include "clientkit/text/link_warning_text.hpp"

#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>

class QMessageBox;
class QWidget;

namespace velmorin {

class Apps;

class LinkWarning : public QObject {
    Q_OBJECT

public:
    // The signed-on server as "host:port", or absent; the link's host is compared with it.
    using ServerSource = std::function<std::optional<std::string>()>;

    // The alert is window-modal to `window`.
    LinkWarning(QWidget* window, ServerSource server);

    // Judges a clicked link, given as its text (never re-serialised), and acts on the outcome.
    LinkWarningText::Outcome handle(const std::string& link);
    // Asks about the link whatever it is (an address the session would not open by itself).
    void ask(const std::string& link);

    const std::optional<std::string>& pending() const { return pending_; }
    // The alert while one is shown.
    QMessageBox* alert() const;

    // Shows the apps' pending link through a gate and clears it, now and whenever it changes.
    static void watchPendingLink(QWidget* window, Apps& apps, ServerSource server);

private:
    void showAlert();
    void answered(QMessageBox* box, int role);

    QPointer<QWidget> window_;
    ServerSource server_;
    std::optional<std::string> pending_;
    QPointer<QMessageBox> alert_;
};

} // namespace velmorin
