/*
 * Sorts each link into dropped, opened or asked about, and carries out that choice. handle()
 * judges first, while ask() goes straight to the alert. The open question is held in pending_ and
 * alert_ together: ask() fills pending_ before showAlert() reads it, and answered() empties both.
 */
#include "app/widgets/desktop/link_warning.hpp"

#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/platform/client_platform.hpp"
#include "clientkit/session/models/apps.hpp"

#include <QAbstractButton>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>

namespace velmorin {
namespace {

void openWithDesktop(const std::string& link) {
    if (ClientPlatform* platform = Platform::current()) {
        platform->open(QUrl(qs(link)));
    }
}

} // namespace

LinkWarning::LinkWarning(QWidget* window, ServerSource server)
    : QObject(window), window_(window), server_(std::move(server)) {}

LinkWarningText::Outcome LinkWarning::handle(const std::string& link) {
    // The source is asked again for each link, so a change of server counts from the next click;
    // without a source there is no server to compare with.
    const std::optional<std::string> server = server_ ? server_() : std::nullopt;
    const LinkWarningText::Outcome outcome = LinkWarningText::outcome(link, server);
    switch (outcome) {
    case LinkWarningText::Outcome::dropped:
        break;
    case LinkWarningText::Outcome::openedAtOnce:
        openWithDesktop(link);
        break;
    case LinkWarningText::Outcome::asked:
        ask(link);
        break;
    }
    return outcome;
}

QMessageBox* LinkWarning::alert() const {
    return alert_;
}

void LinkWarning::ask(const std::string& link) {
    pending_ = link;
    showAlert();
}

void LinkWarning::showAlert() {
    // A newer link takes the place of the one still asked about.
    if (alert_) {
        // Disconnected before closing, because closing rejects the box: that would reach
        // answered() while alert_ still names the old box, and clear pending_, which already holds
        // the newer link.
        alert_->disconnect(this);
        alert_->close();
        alert_->deleteLater();
    }
    auto* box = new QMessageBox(window_);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setObjectName(QStringLiteral("linkWarning"));
    box->setIcon(QMessageBox::Warning);
    // Without a window there is nothing to be modal to, so the alert blocks the whole application.
    box->setWindowModality(window_ ? Qt::WindowModal : Qt::ApplicationModal);
    box->setTextFormat(Qt::PlainText);
    box->setText(qs(LinkWarningText::title(*pending_)));
    PlainText::setInformativeText(*box, qs(LinkWarningText::message(*pending_)));
    QPushButton* open = box->addButton(QStringLiteral("Open"), QMessageBox::AcceptRole);
    box->addButton(QStringLiteral("Copy Link"), QMessageBox::ActionRole);
    QPushButton* cancel = box->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box->setDefaultButton(open);
    box->setEscapeButton(cancel);
    connect(box, &QMessageBox::buttonClicked, this,
            [this, box](QAbstractButton* button) { answered(box, box->buttonRole(button)); });
    // Covers a box dismissed without a click. Cancel can raise both signals, and the second finds
    // the question already settled.
    connect(box, &QMessageBox::rejected, this, [this, box] { answered(box, QMessageBox::RejectRole); });
    alert_ = box;
    box->open();
}

void LinkWarning::answered(QMessageBox* box, int role) {
    if (box != alert_ || !pending_) {
        return;
    }
    // Copied out first, since the reset destroys the stored text. The box itself is deleted by its
    // own close.
    const std::string link = *pending_;
    pending_.reset();
    alert_ = nullptr;
    if (role == QMessageBox::AcceptRole) {
        // Straight to the desktop: the link does not pass the gate a second time.
        openWithDesktop(link);
    } else if (role == QMessageBox::ActionRole) {
        auto* data = new QMimeData;
        data->setText(qs(link));
        QGuiApplication::clipboard()->setMimeData(data);
    }
}

void LinkWarning::watchPendingLink(QWidget* window, Apps& apps, ServerSource server) {
    auto* gate = new LinkWarning(window, std::move(server));
    const auto show = [gate, &apps] {
        if (const std::optional<std::string> link = apps.takePendingLink()) {
            gate->ask(*link);
        }
    };
    // Connected before the first call, which deals with a link that was already waiting; a change
    // that leaves no link opens nothing.
    connect(&apps, &Apps::pendingLinkChanged, gate, show);
    show();
}

} // namespace velmorin
