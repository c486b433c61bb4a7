#pragma once
// The Members pane's detail column for one member: the header with the badges, the rows of facts, and
// the group of actions, whose fields edit the pane's inputs and whose buttons act through the pane.
#include "app/admin/members_pane_rules.hpp"
#include "protocol/records/admin/admin_member.hpp"

#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>

class QGridLayout;

namespace velmorin {

class AdminMembersPane;
class AdminRunner;

class AdminMemberDetail : public QWidget {
    Q_OBJECT

public:
    // `resetAllowance`: the allowance stepper starts at the member's own allowance.
    AdminMemberDetail(const AdminMember& member, AdminMembersPane& pane, std::optional<int64_t> accountNumber,
                      bool resetAllowance, QWidget* parent = nullptr);

    const AdminMember& member() const { return member_; }

private:
    QWidget* header();
    QWidget* facts();
    QWidget* actions(std::optional<int64_t> accountNumber, bool resetAllowance);

    AdminMember member_;
    AdminMembersPane& pane_;
};

// A grid of label and value rows; `addFact` adds one row, its label in the secondary style.
QGridLayout* factGrid(QWidget& box);
void addFact(QGridLayout& grid, const std::string& label, QWidget* value);

QColor toneColor(MembersPaneRules::Tone tone, const QPalette& palette);
// The badges in a row, in their colours.
QWidget* memberBadges(const AdminMember& member, double pointScale);

} // namespace velmorin
