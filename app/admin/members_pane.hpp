#pragma once
// The Members pane: a search the server carries out, the members it returns in its order, and the
// selected member's detail with every action an operator takes on a member. Each action goes through
// the pane's runner and is followed by a reload with the same search.
#include "app/admin/admin_models.hpp"
#include "app/admin/member_detail_rules.hpp"
#include "clientkit/session/records/answer.hpp"
#include "protocol/records/admin/admin_data.hpp"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLineEdit;
class QListView;
class QScrollArea;
class QStackedLayout;

namespace velmorin {

class AdminLoader;
class AdminMemberDetail;
class AdminRowsModel;
class AdminRunner;
class EmptyState;
class MemberAskSheet;

class AdminMembersPane : public QWidget {
    Q_OBJECT

public:
    using Ask = MemberDetailRules::Ask;
    using Act = MemberDetailRules::Act;

    AdminMembersPane(AdminModels models, std::string initialSearch, QWidget* parent = nullptr);
    ~AdminMembersPane() override;

    void load();
    // After an action: the list again, once the server took it.
    void reloadUnlessRefused();
    const std::string& search() const { return search_; }
    const std::vector<AdminMember>& members() const { return members_; }
    std::optional<int64_t> selection() const { return selection_; }
    const AdminMember* selected() const;
    const std::optional<std::string>& loadError() const { return loadError_; }
    MemberDetailRules::Inputs& inputs() { return inputs_; }
    std::optional<Ask> asking() const { return asking_; }
    AdminRunner& runner() const { return *runner_; }
    AdminMemberDetail* detail() const;

    // As a click in the list.
    void select(std::optional<int64_t> number);
    // A button of the detail: acts on the selected member.
    void act(Act act);
    // Opens the input sheet for the selected member.
    void ask(Ask ask);

private:
    void answered(const Answer<AdminData>& answer);
    void setSelection(std::optional<int64_t> number);
    void showList();
    void showDetail();
    void closeAsk(bool confirmed);

    AdminModels models_;
    std::string search_;
    std::vector<AdminMember> members_;
    std::optional<int64_t> selection_;
    std::optional<std::string> loadError_;
    MemberDetailRules::Inputs inputs_;
    std::optional<Ask> asking_;
    // The member the detail shows, to redraw it only when it changed.
    std::optional<AdminMember> shown_;
    // The member whose allowance the stepper was last set to.
    std::optional<int64_t> allowanceFor_;

    AdminRunner* runner_;
    AdminLoader* loader_;
    QLineEdit* searchField_;
    AdminRowsModel* model_;
    QListView* list_;
    QStackedLayout* listStack_;
    EmptyState* empty_;
    QStackedLayout* detailStack_;
    EmptyState* noSelection_;
    QScrollArea* scroll_;
    QPointer<AdminMemberDetail> detail_;
    QPointer<MemberAskSheet> sheet_;
    bool following_ = false;
};

} // namespace velmorin
