#pragma once
// The Gallery pane: the server's gallery approval policy (changed with the operator's password), the
// list of shared skins and sound packs, and the chosen share's detail with approve, turn down and
// take down. The shares and the policy load apart; a failed load of the shares shows why, not
// "Nothing Shared", and a failed load of the policy hides its picker.
#include "app/admin/admin_models.hpp"
#include "clientkit/session/records/answer.hpp"
#include "protocol/records/admin/admin_action.hpp"
#include "protocol/records/admin/admin_data.hpp"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QStackedLayout;

namespace velmorin {

class AdminListDetail;
class AdminLoader;
class AdminRunner;

class AdminGalleryPane : public QWidget {
    Q_OBJECT

public:
    AdminGalleryPane(AdminModels models, std::function<void(const std::string& member)> showMember,
                     QWidget* parent = nullptr);
    ~AdminGalleryPane() override;

    void load();
    const std::vector<AdminGalleryShare>& shares() const { return shares_; }
    const std::optional<std::string>& mode() const { return mode_; }
    const std::optional<std::string>& selection() const { return selection_; }
    const std::optional<std::string>& failure() const { return failure_; }
    bool loaded() const { return loaded_; }
    const std::string& reason() const { return reason_; }
    AdminRunner& runner() const { return *runner_; }
    void select(const std::optional<std::string>& id);

private:
    void sharesAnswered(const Answer<AdminData>& answer);
    void serverAnswered(const Answer<AdminData>& answer);
    void showMode();
    void fillList();
    void showChosen();
    QWidget* detail(const AdminGalleryShare& share);
    void run(AdminAction action);
    // Sends a turn-down or take-down; the reason empties once the server took it.
    void decide(AdminAction action);

    AdminModels models_;
    std::function<void(const std::string&)> showMember_;
    std::vector<AdminGalleryShare> shares_;
    std::optional<std::string> mode_;
    std::optional<std::string> selection_;
    std::optional<std::string> failure_;
    bool loaded_ = false;
    std::string reason_;
    AdminRunner* runner_;
    AdminLoader* loader_;

    QWidget* policyRow_;
    QComboBox* policy_;
    QStackedLayout* stack_;
    AdminListDetail* split_;
    QLabel* failed_;
};

} // namespace velmorin
