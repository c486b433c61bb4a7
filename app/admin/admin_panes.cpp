/*
 * Ties each admin pane to its title, its symbol and the function that makes its view. The makers
 * share one signature, so the table can hold them as plain function pointers, and each takes from
 * the context what its pane's constructor needs. `row` and `titled` search that one table, by pane
 * and by title, so order and wording are decided in `rows` alone. Reading the table builds no
 * view: that happens when a row's `make` is called, and each call makes a new widget without a
 * parent.
 */
#include "app/admin/admin_panes.hpp"

#include "app/admin/admin_inbox_pane.hpp"
#include "app/admin/admin_invites_pane.hpp"
#include "app/admin/admin_server_pane.hpp"
#include "app/admin/audit_pane.hpp"
#include "app/admin/gallery_pane.hpp"
#include "app/admin/members_pane.hpp"
#include "app/admin/pictures_pane.hpp"
#include "app/admin/problems_pane.hpp"
#include "app/admin/reports_pane.hpp"
#include "app/admin/rooms_pane.hpp"

#include "clientkit/session/connection_status.hpp"

#include <QWidget>

namespace velmorin {
namespace {

QWidget* inboxPane(AdminPaneContext& context) {
    // The lambda below lives on in the pane, so it captures the connection and not the context,
    // and the connection must outlive the pane. It asks for the state at each call, so a later
    // sign-off is seen.
    const ConnectionStatus& connection = context.models.connection;
    return new AdminInboxPane(
        {.operators = context.models.operators,
         .signedOn = [&connection] { return connection.state() == ConnectionStatus::State::signedOn; },
         .openChat = context.models.openHostChat});
}

QWidget* reportsPane(AdminPaneContext& context) {
    return new AdminReportsPane(context.models, context.showMember);
}

QWidget* membersPane(AdminPaneContext& context) {
    // The context must hold the wanted member before this runs, since the search is handed over
    // here.
    return new AdminMembersPane(context.models, context.initialSearch);
}

QWidget* invitesPane(AdminPaneContext& context) {
    return new AdminInvitesPane(context.models);
}

// The live server's data, no sample.
QWidget* serverPane(AdminPaneContext& context) {
    return new AdminServerPane(context.models, std::nullopt);
}

QWidget* picturesPane(AdminPaneContext& context) {
    return new AdminPicturesPane(context.models, context.showMember);
}

QWidget* galleryPane(AdminPaneContext& context) {
    return new AdminGalleryPane(context.models, context.showMember);
}

QWidget* roomsPane(AdminPaneContext& context) {
    return new AdminRoomsPane(context.models, context.showMember);
}

// The live server's problems, no sample.
QWidget* problemsPane(AdminPaneContext& context) {
    return new AdminProblemsPane(context.models, context.showMember, std::nullopt);
}

QWidget* auditPane(AdminPaneContext& context) {
    return new AdminAuditPane(context.models);
}

} // namespace

namespace AdminPanes {

const std::vector<AdminPaneRow>& rows() {
    // Built at the first call and kept until the program ends, so the references that `row`
    // returns stay valid. The first entry is also what `row` falls back to, so moving it changes
    // more than the order.
    static const std::vector<AdminPaneRow> table{
        {AdminPane::reports, "Reports", "exclamationmark.bubble", reportsPane},
        {AdminPane::inbox, "Inbox", "tray", inboxPane},
        {AdminPane::members, "Members", "person.2", membersPane},
        {AdminPane::rooms, "Rooms", "bubble.left.and.bubble.right", roomsPane},
        {AdminPane::media, "Pictures", "photo.on.rectangle", picturesPane},
        {AdminPane::gallery, "Gallery", "paintpalette", galleryPane},
        {AdminPane::invites, "Invites", "envelope.open", invitesPane},
        {AdminPane::server, "Server", "server.rack", serverPane},
        {AdminPane::problems, "Problems", "exclamationmark.triangle", problemsPane},
        {AdminPane::audit, "Audit Log", "list.bullet.clipboard", auditPane},
    };
    return table;
}

// A pane without an entry gives the first row, Reports, so a new AdminPane value needs its own
// line in the table.
const AdminPaneRow& row(AdminPane pane) {
    for (const AdminPaneRow& each : rows()) {
        if (each.pane == pane) {
            return each;
        }
    }
    return rows().front();
}

// The match is exact: "Pictures" gives AdminPane::media, while "pictures" gives none.
std::optional<AdminPane> titled(std::string_view title) {
    for (const AdminPaneRow& each : rows()) {
        if (each.title == title) {
            return each.pane;
        }
    }
    return std::nullopt;
}

} // namespace AdminPanes
} // namespace velmorin
