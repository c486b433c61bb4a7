#pragma once
// The Pictures pane: banners for app services with pictures waiting on their own pages, the list of
// uploads with their thumbnails and status, and the chosen upload's detail with approve, turn down
// and the starter box. A failed load shows why, not "No Pictures".
#include "app/admin/admin_list_pane.hpp"
#include "protocol/records/admin/admin_action.hpp"
#include "protocol/records/admin/admin_data.hpp"

#include <functional>
#include <string>
#include <vector>

class QVBoxLayout;

namespace velmorin {

class AdminPicturesPane : public AdminListPane<AdminMedia> {
    Q_OBJECT

public:
    AdminPicturesPane(AdminModels models, std::function<void(const std::string& member)> showMember,
                      QWidget* parent = nullptr);
    ~AdminPicturesPane() override;

    const std::vector<AdminMedia>& media() const { return items(); }
    const std::vector<AdminAppWaiting>& appsWaiting() const { return appsWaiting_; }

private:
    AdminQuery request() const override;
    void take(const AdminData* data) override;
    void refill() override;
    QWidget* rowView(const AdminMedia& media) override;
    QWidget* detail(const AdminMedia& media) override;
    void fillBanners();

    AdminModels models_;
    std::function<void(const std::string&)> showMember_;
    std::vector<AdminAppWaiting> appsWaiting_;
    QVBoxLayout* banners_;
};

} // namespace velmorin
