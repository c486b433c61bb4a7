#pragma once
// The Gallery pane: the server's gallery approval policy (changed with the operator's password), the
// list of shared skins and sound packs, and the chosen share's detail with approve, turn down and
// take down. The shares and the policy load apart; a failed load of the shares shows why, not
// "Nothing Shared", and a failed load of the policy hides its picker.
#include "app/admin/admin_list_pane.hpp"
#include "protocol/records/admin/admin_action.hpp"
#include "protocol/records/admin/admin_data.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;

namespace velmorin {

class AdminGalleryPane : public AdminListPane<AdminGalleryShare> {
    Q_OBJECT

public:
    AdminGalleryPane(AdminModels models, std::function<void(const std::string& member)> showMember,
                     QWidget* parent = nullptr);
    ~AdminGalleryPane() override;

    // The shares, and the policy apart.
    void load() override;
    const std::vector<AdminGalleryShare>& shares() const { return items(); }
    const std::optional<std::string>& mode() const { return mode_; }

private:
    AdminQuery request() const override;
    QWidget* rowView(const AdminGalleryShare& share) override;
    QWidget* detail(const AdminGalleryShare& share) override;
    void serverAnswered(const Answer<AdminData>& answer);
    void showMode();

    AdminModels models_;
    std::function<void(const std::string&)> showMember_;
    std::optional<std::string> mode_;

    QWidget* policyRow_;
    QComboBox* policy_;
};

} // namespace velmorin
