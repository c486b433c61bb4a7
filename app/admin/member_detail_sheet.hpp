#pragma once
// The Members pane's input sheet for a notice, a rename or a suspension, built for one member. Its
// field edits the pane's inputs; Cancel and Escape close it, the confirm button closes it and then
// acts on the member it was built for. Once that member is no longer selected it shows nothing.
#include "app/admin/member_detail_rules.hpp"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class QPushButton;

namespace velmorin {

class MemberAskSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 380;
    using Closed = std::function<void(bool confirmed)>;

    MemberAskSheet(MemberDetailRules::Ask ask, const AdminMember& member, MemberDetailRules::Inputs& inputs,
                   Closed closed, QWidget* parent = nullptr);

    MemberDetailRules::Ask ask() const { return ask_; }
    const AdminMember& member() const { return member_; }
    // The member left the list: no content and no buttons.
    void memberGone();

protected:
    void done(int result) override;

private:
    void follow();

    MemberDetailRules::Ask ask_;
    AdminMember member_;
    MemberDetailRules::Inputs& inputs_;
    Closed closed_;
    QWidget* content_;
    QPushButton* confirm_;
    QLabel* notYet_ = nullptr;
    bool settled_ = false;
};

} // namespace velmorin
