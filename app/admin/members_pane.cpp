#include "app/admin/members_pane.hpp"

#include "app/admin/admin_look.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/admin/member_detail.hpp"
#include "app/admin/member_detail_sheet.hpp"
#include "app/admin/members_pane_list.hpp"
#include "app/admin/members_pane_rules.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/account.hpp"
#include "protocol/records/countries/countries.hpp"

#include <QLineEdit>
#include <QListView>

namespace velmorin {
namespace {

RowLook rowLook(const AdminMember& member, const QPalette& palette) {
    RowLook look;
    look.lead = qs(member.avatar);
    std::vector<RowPiece> first{{.sentence = Sentence::outside(member.name), .semibold = true},
                                {.text = qs(MembersPaneRules::numberText(member.number)),
                                 .size = RowPiece::Size::caption,
                                 .secondary = true}};
    if (member.country) {
        first.push_back({.text = qs(Countries::flag(*member.country)), .size = RowPiece::Size::caption});
    }
    std::vector<RowPiece> badges;
    for (const MembersPaneRules::Badge& badge : MembersPaneRules::badges(member)) {
        badges.push_back({.text = qs(badge.text),
                          .size = RowPiece::Size::smallCaption,
                          .color = toneColor(badge.tone, palette)});
    }
    look.lines = {std::move(first), std::move(badges)};
    return look;
}

} // namespace

AdminMembersPane::AdminMembersPane(AdminModels models, std::string initialSearch, QWidget* parent)
    : AdminRowsPane({.name = "membersPane", .acts = Acts::withPassword, .failure = FailureShows::inBody},
                    models,
                    Rows(
                        &AdminData::members, [](const AdminMember& member) { return member.number; },
                        AdminKeep::listedOrFirst),
                    parent),
      models_(models) {
    searchField_ = new QLineEdit;
    searchField_->setObjectName("search");
    searchField_->setPlaceholderText(QStringLiteral("Name, former name, or #"));
    searchField_->setAccessibleName(QStringLiteral("Search"));
    // Typing alone sends nothing; Return searches.
    connect(searchField_, &QLineEdit::textChanged, this,
            [this](const QString& text) { search_ = text.toStdString(); });
    connect(searchField_, &QLineEdit::returnPressed, this, &AdminMembersPane::load);
    list().setObjectName("members");
    setSplit({.listWidth = 240,
              .empty = "emptyMembers",
              .nothingChosen = {"person.2", QStringLiteral("Select a Member")},
              .detailWidth = 380,
              .listShare = 280,
              .detailShare = 520,
              .detailScrollBar = Qt::ScrollBarAlwaysOn},
             searchField_);

    // On appearing: the search handed over, also when empty, then a load.
    search_ = std::move(initialSearch);
    searchField_->setText(qs(search_));
    load();
}

AdminMembersPane::~AdminMembersPane() = default;

AdminMemberDetail* AdminMembersPane::detail() const {
    return static_cast<AdminMemberDetail*>(shownDetail());
}

AdminQuery AdminMembersPane::request() const {
    return MembersPaneRules::query(search_);
}

RowLook AdminMembersPane::look(const AdminMember& member) const {
    return rowLook(member, palette());
}

void AdminMembersPane::selectionMoved() {
    // Codes stay.
    runner().clearMessage();
    allowanceFor_.reset();
    if (sheet_ && (!selection() || *selection() != sheet_->member().number)) {
        sheet_->memberGone();
    }
}

AdminSplit::Empty AdminMembersPane::empty() const {
    // Verbatim: an error sentence is shown as the server or the session gave it.
    return {MembersPaneRules::emptySymbol, qs(MembersPaneRules::emptyTitle(sentFailure()))};
}

QWidget* AdminMembersPane::detail(const AdminMember& member) {
    // The allowance stepper starts at the member's allowance when its row appears or the member changes.
    const bool resetAllowance = member.invitesThisMonth && allowanceFor_ != member.number;
    allowanceFor_ = member.invitesThisMonth ? std::optional(member.number) : std::nullopt;
    return new AdminMemberDetail(member, *this, models_.account.accountNumber(), resetAllowance);
}

void AdminMembersPane::act(Act act) {
    const AdminMember* member = selected();
    if (member == nullptr) {
        return;
    }
    runner().run(MemberDetailRules::action(act, *member, inputs_), [this] { reloadUnlessRefused(); });
}

void AdminMembersPane::ask(Ask ask) {
    const AdminMember* member = selected();
    if (member == nullptr) {
        return;
    }
    if (ask == Ask::rename) {
        inputs_.newName = member->name;
    }
    asking_ = ask;
    auto* sheet = new MemberAskSheet(
        ask, *member, inputs_, [this](bool confirmed) { closeAsk(confirmed); }, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet_ = sheet;
    sheet->open();
}

void AdminMembersPane::closeAsk(bool confirmed) {
    // The sheet closes first; the action is for the member it was built for.
    asking_.reset();
    if (!confirmed || !sheet_) {
        return;
    }
    const AdminMember member = sheet_->member();
    const Act act = MemberDetailRules::confirmAct(sheet_->ask());
    const bool notice = act == Act::notice;
    runner().run(MemberDetailRules::action(act, member, inputs_), [this, notice] {
        // A notice the server took is done with; a refused one stays to be sent again.
        if (notice && runner().message()) {
            inputs_.noticeText.clear();
        }
        reloadUnlessRefused();
    });
}

void AdminMembersPane::reloadUnlessRefused() {
    // A refused action changed nothing to list again, and a reload the server refuses as well would
    // empty the list, take the member's detail away and its refusal with it.
    if (!runner().error()) {
        load();
    }
}

} // namespace velmorin
