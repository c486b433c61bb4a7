#pragma once
// The Pictures pane: banners for app services with pictures waiting on their own pages, the list of
// uploads with their thumbnails and status, and the chosen upload's detail with approve, turn down
// and the starter box. A failed load shows why, not "No Pictures".
#include "app/admin/admin_models.hpp"
#include "clientkit/session/records/answer.hpp"
#include "protocol/records/admin/admin_action.hpp"
#include "protocol/records/admin/admin_data.hpp"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace velmorin {

class AdminListDetail;
class AdminLoader;
class AdminRunner;

class AdminPicturesPane : public QWidget {
    Q_OBJECT

public:
    AdminPicturesPane(AdminModels models, std::function<void(const std::string& member)> showMember,
                      QWidget* parent = nullptr);
    ~AdminPicturesPane() override;

    void load();
    const std::vector<AdminMedia>& media() const { return media_; }
    const std::vector<AdminAppWaiting>& appsWaiting() const { return appsWaiting_; }
    const std::optional<std::string>& selection() const { return selection_; }
    const std::optional<std::string>& failure() const { return failure_; }
    bool loaded() const { return loaded_; }
    const std::string& reason() const { return reason_; }
    AdminRunner& runner() const { return *runner_; }
    void select(const std::optional<std::string>& id);

private:
    void answered(const Answer<AdminData>& answer);
    void fillBanners();
    void fillList();
    void showChosen();
    QWidget* detail(const AdminMedia& media);
    void run(AdminAction action);
    void turnDown(const AdminMedia& media);

    AdminModels models_;
    std::function<void(const std::string&)> showMember_;
    std::vector<AdminMedia> media_;
    std::vector<AdminAppWaiting> appsWaiting_;
    std::optional<std::string> selection_;
    std::optional<std::string> failure_;
    bool loaded_ = false;
    std::string reason_;
    AdminRunner* runner_;
    AdminLoader* loader_;

    QVBoxLayout* banners_;
    QStackedLayout* stack_;
    AdminListDetail* split_;
    QLabel* failed_;
};

} // namespace velmorin
