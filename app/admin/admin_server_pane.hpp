#pragma once
// The Server pane: the server's statistics and figures, and the editors of its settings (picture
// approval, welcome message, minimum age and house rules, welcome IM, announcement). It reads
// everything from one "server" query and reloads after each action. Before the first answer it shows
// a spinner; after a failed one, the failure; typed, unsaved editor texts survive both.
#include "app/admin/admin_loading_pane.hpp"
#include "app/admin/admin_server_rules.hpp"
#include "protocol/records/admin/admin_data.hpp"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <string>

class QLabel;
class QMessageBox;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace velmorin {

class AdminServerPane : public AdminLoadingPane {
    Q_OBJECT

public:
    // With sample data the pane shows it at once, and still loads.
    AdminServerPane(AdminModels models, std::optional<AdminServerInfo> preview, QWidget* parent = nullptr);
    ~AdminServerPane() override;

    const std::optional<AdminServerInfo>& info() const { return info_; }
    const AdminServerRules::Editors& editors() const { return editors_; }
    const std::string& announcement() const { return announcement_; }

private:
    AdminQuery request() const override;
    void take(const AdminData* data) override;
    void refill() override;
    bool ready() const override { return info_.has_value(); }
    QWidget* statistics(const AdminServerInfo& info);
    QWidget* approval(const AdminServerInfo& info);
    QWidget* figures(const AdminServerInfo& info);
    QWidget* welcomeMessage(const AdminServerInfo& info);
    QWidget* houseRules(const AdminServerInfo& info);
    QWidget* welcomeIM(const AdminServerInfo& info);
    QWidget* announcementBox(const AdminServerInfo& info);
    // An editor whose text follows into `text`, which outlives it.
    QPlainTextEdit* boundEditor(std::string& text, const QString& name, int minimumHeight, int maximumHeight);
    void updateButtons();
    // Runs an action; `emptied` names the editor to empty once the server has accepted it.
    void run(AdminAction action, std::string* emptied = nullptr);
    void confirmAnnouncement();

    AdminModels models_;
    std::optional<AdminServerInfo> info_;
    AdminServerRules::Editors editors_;
    std::string announcement_;
    QWidget* shown_;
    QVBoxLayout* shownColumn_;
    QPointer<QWidget> content_;
    QPointer<QPushButton> saveMotd_;
    QPointer<QPushButton> saveRules_;
    QPointer<QPushButton> saveHostWelcome_;
    QPointer<QPushButton> announce_;
    // Why each of the buttons above is grey, beside it.
    QPointer<QLabel> saveMotdNotYet_;
    QPointer<QLabel> saveRulesNotYet_;
    QPointer<QLabel> saveHostWelcomeNotYet_;
    QPointer<QLabel> announceNotYet_;
    QPointer<QMessageBox> confirmation_;
};

} // namespace velmorin
