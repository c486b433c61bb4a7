#pragma once
// The Problems pane: what went wrong on the server over the last two weeks, narrowed to one kind in
// the client, each with a link to the member it concerns. With sample problems it shows them and
// never asks the server. A failed load shows why, not "Nothing's gone wrong".
#include "app/admin/admin_columns.hpp"
#include "app/admin/admin_loading_pane.hpp"
#include "app/admin/admin_rows.hpp"
#include "protocol/records/admin/admin_data.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QComboBox;

namespace velmorin {

class EmptyState;

class AdminProblemsPane : public AdminLoadingPane {
    Q_OBJECT

public:
    AdminProblemsPane(AdminModels models, std::function<void(const std::string& member)> showMember,
                      std::optional<std::vector<AdminProblem>> preview, QWidget* parent = nullptr);
    ~AdminProblemsPane() override;

    // A preview shows its sample again instead.
    void load() override;
    const std::vector<AdminProblem>& problems() const { return problems_.all(); }
    const std::string& kind() const { return kind_; }

private:
    AdminQuery request() const override;
    void take(const AdminData* data) override { problems_.take(data); }
    void refill() override;
    AdminCell memberCell(const AdminProblem& problem, int at);

    std::function<void(const std::string&)> showMember_;
    std::optional<std::vector<AdminProblem>> preview_;
    AdminRows<AdminProblem, int64_t> problems_{&AdminData::problems,
                                               [](const AdminProblem& problem) { return problem.id; }};
    std::string kind_;
    QComboBox* picker_;
    AdminColumns<AdminProblem>* table_;
    EmptyState* empty_;
};

} // namespace velmorin
