#pragma once
// The Members pane: a search the server carries out, the members it returns in its order, and the
// selected member's detail with every action an operator takes on a member. Each action goes through
// the pane's runner and is followed by a reload with the same search.
#include "app/admin/admin_rows_pane.hpp"
#include "app/admin/member_detail_rules.hpp"
#include "protocol/records/admin/admin_data.hpp"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>
#include <vector>

class QLineEdit;

namespace velmorin {

class AdminMemberDetail;
class MemberAskSheet;

class AdminMembersPane : public AdminRowsPane<AdminMember> {
    Q_OBJECT

public:
    using Ask = MemberDetailRules::Ask;
    using Act = MemberDetailRules::Act;

    AdminMembersPane(AdminModels models, std::string initialSearch, QWidget* parent = nullptr);
    ~AdminMembersPane() override;

    // After an action: the list again, once the server took it.
    void reloadUnlessRefused();
    const std::string& search() const { return search_; }
    const std::vector<AdminMember>& members() const { return items(); }
    const std::optional<Sentence>& loadError() const { return failure(); }
    MemberDetailRules::Inputs& inputs() { return inputs_; }
    std::optional<Ask> asking() const { return asking_; }
    AdminMemberDetail* detail() const;

    // A button of the detail: acts on the selected member.
    void act(Act act);
    // Opens the input sheet for the selected member.
    void ask(Ask ask);

private:
    AdminQuery request() const override;
    RowLook look(const AdminMember& member) const override;
    // The outcome of an action on one member is not shown under another, nor its sheet.
    void selectionMoved() override;
    AdminSplit::Empty empty() const override;
    QWidget* detail(const AdminMember& member) override;
    void closeAsk(bool confirmed);

    AdminModels models_;
    std::string search_;
    MemberDetailRules::Inputs inputs_;
    std::optional<Ask> asking_;
    // The member whose allowance the stepper was last set to.
    std::optional<int64_t> allowanceFor_;

    QLineEdit* searchField_;
    QPointer<MemberAskSheet> sheet_;
};

} // namespace velmorin
