#pragma once
// The Invites pane: a form that asks the server for a batch of invite codes, the result view with the
// new codes as join links, and the table of every code with "Copy Link" and, for a code that can still
// be used, "Revoke". A failed load shows why in place of the table.
#include "app/admin/admin_invites_rules.hpp"
#include "app/admin/admin_models.hpp"
#include "clientkit/session/records/answer.hpp"
#include "protocol/records/admin/admin_data.hpp"

#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLabel;
class QStackedLayout;
class QTableWidget;

namespace velmorin {

class AdminLoader;
class AdminRunner;

class AdminInvitesPane : public QWidget {
    Q_OBJECT

public:
    explicit AdminInvitesPane(AdminModels models, QWidget* parent = nullptr);
    ~AdminInvitesPane() override;

    void load();
    void create();
    const std::vector<AdminInvite>& invites() const { return invites_; }
    const AdminInvitesRules::Batch& batch() const { return batch_; }
    AdminRunner& runner() const { return *runner_; }
    // The host join links name: the server the session signed on to.
    std::optional<std::string> linkHost() const;

private:
    void answered(const Answer<AdminData>& answer);
    void fill();
    void fitColumns();
    bool eventFilter(QObject* watched, QEvent* event) override;

    AdminModels models_;
    std::vector<AdminInvite> invites_;
    AdminInvitesRules::Batch batch_;
    AdminRunner* runner_;
    AdminLoader* loader_;
    QStackedLayout* stack_;
    QTableWidget* table_;
    QLabel* failed_;
};

} // namespace velmorin
