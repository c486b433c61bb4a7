#pragma once
// The Invites pane: a form that asks the server for a batch of invite codes, the result view with the
// new codes as join links, and the table of every code with "Copy Link" and, for a code that can still
// be used, "Revoke". A failed load shows why in place of the table.
#include "app/admin/admin_columns.hpp"
#include "app/admin/admin_invites_rules.hpp"
#include "app/admin/admin_loading_pane.hpp"
#include "app/admin/admin_rows.hpp"
#include "protocol/records/admin/admin_data.hpp"

#include <optional>
#include <string>
#include <vector>

namespace velmorin {

class AdminInvitesPane : public AdminLoadingPane {
    Q_OBJECT

public:
    explicit AdminInvitesPane(AdminModels models, QWidget* parent = nullptr);
    ~AdminInvitesPane() override;

    void create();
    const std::vector<AdminInvite>& invites() const { return invites_.all(); }
    const AdminInvitesRules::Batch& batch() const { return batch_; }
    // The host join links name: the server the session signed on to.
    std::optional<std::string> linkHost() const;

private:
    AdminQuery request() const override;
    void take(const AdminData* data) override { invites_.take(data); }
    void refill() override;
    QWidget* codeCell(const AdminInvite& invite, int at);
    QWidget* noteCell(const AdminInvite& invite);
    QWidget* actionsCell(const AdminInvite& invite, int at);

    AdminModels models_;
    AdminRows<AdminInvite> invites_{&AdminData::invites};
    AdminInvitesRules::Batch batch_;
    AdminColumns<AdminInvite>* table_;
};

} // namespace velmorin
