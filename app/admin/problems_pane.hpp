#pragma once
// The Problems pane: what went wrong on the server over the last two weeks, narrowed to one kind in
// the client, each with a link to the member it concerns. With sample problems it shows them and
// never asks the server. A failed load shows why, not "Nothing's gone wrong".
#include "app/admin/admin_models.hpp"
#include "clientkit/session/records/answer.hpp"
#include "protocol/records/admin/admin_data.hpp"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QStackedLayout;
class QTableWidget;

namespace velmorin {

class AdminLoader;
class EmptyState;

class AdminProblemsPane : public QWidget {
    Q_OBJECT

public:
    AdminProblemsPane(AdminModels models, std::function<void(const std::string& member)> showMember,
                      std::optional<std::vector<AdminProblem>> preview, QWidget* parent = nullptr);
    ~AdminProblemsPane() override;

    void load();
    const std::vector<AdminProblem>& problems() const { return problems_; }
    const std::string& kind() const { return kind_; }
    const std::optional<std::string>& failure() const { return failure_; }

private:
    void answered(const Answer<AdminData>& answer);
    void fill();

    std::function<void(const std::string&)> showMember_;
    std::optional<std::vector<AdminProblem>> preview_;
    std::vector<AdminProblem> problems_;
    std::string kind_;
    std::optional<int64_t> selection_;
    std::optional<std::string> failure_;
    AdminLoader* loader_;
    QComboBox* picker_;
    QStackedLayout* stack_;
    QTableWidget* table_;
    EmptyState* empty_;
    QLabel* failed_;
};

} // namespace velmorin
