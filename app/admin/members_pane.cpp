#include "app/admin/members_pane.hpp"

#include "app/admin/admin_look.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/admin/member_detail.hpp"
#include "app/admin/member_detail_sheet.hpp"
#include "app/admin/members_pane_list.hpp"
#include "app/admin/members_pane_rules.hpp"
#include "app/widgets/controls/empty_state.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/account.hpp"
#include "protocol/records/countries/countries.hpp"

#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmorin {
namespace {

RowLook rowLook(const AdminMember& member, const QPalette& palette) {
    RowLook look;
    look.lead = qs(member.avatar);
    std::vector<RowPiece> first{{.text = OutsideText::sent(member.name), .semibold = true},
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
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    setBody(split);

    auto* listColumn = new QWidget;
    FaceSizes::windowColumn(*listColumn, 240);
    auto* listLayout = new QVBoxLayout(listColumn);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    searchField_ = new QLineEdit;
    searchField_->setObjectName("search");
    searchField_->setPlaceholderText(QStringLiteral("Name, former name, or #"));
    searchField_->setAccessibleName(QStringLiteral("Search"));
    // Typing alone sends nothing; Return searches.
    connect(searchField_, &QLineEdit::textChanged, this,
            [this](const QString& text) { search_ = text.toStdString(); });
    connect(searchField_, &QLineEdit::returnPressed, this, &AdminMembersPane::load);
    auto* padded = new QVBoxLayout;
    padded->setContentsMargins(8, 8, 8, 8);
    padded->addWidget(searchField_);
    listLayout->addLayout(padded);
    list().setObjectName("members");
    // In its column before its pages go in: a stack of no widget shows its first page as a window.
    listStack_ = new QStackedLayout;
    listLayout->addLayout(listStack_, 1);
    listStack_->addWidget(&list());
    empty_ = wrappingEmptyState();
    empty_->setObjectName("emptyMembers");
    listStack_->addWidget(empty_);
    split->addWidget(listColumn);

    auto* detailColumn = new QWidget;
    FaceSizes::windowColumn(*detailColumn, 380);
    detailStack_ = new QStackedLayout(detailColumn);
    noSelection_ = new EmptyState;
    noSelection_->setObjectName("noSelection");
    noSelection_->show("person.2", QStringLiteral("Select a Member"), {});
    detailStack_->addWidget(noSelection_);
    scroll_ = new QScrollArea;
    scroll_->setObjectName("detailScroll");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    detailStack_->addWidget(scroll_);
    split->addWidget(detailColumn);
    split->setStretchFactor(1, 1);
    split->setSizes({280, 520});

    // On appearing: the search handed over, also when empty, then a load.
    search_ = std::move(initialSearch);
    searchField_->setText(qs(search_));
    showList();
    showDetail();
    load();
}

AdminMembersPane::~AdminMembersPane() = default;

AdminMemberDetail* AdminMembersPane::detail() const {
    return detail_;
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
    if (sheet_ && (!selection() || *selection() != sheet_->member().number)) {
        sheet_->memberGone();
    }
}

void AdminMembersPane::showList() {
    if (rows_.empty()) {
        // Verbatim: an error sentence is shown as the server or the session gave it.
        empty_->show(MembersPaneRules::emptySymbol, qs(MembersPaneRules::emptyTitle(failure())), {});
        listStack_->setCurrentWidget(empty_);
    } else {
        listStack_->setCurrentWidget(&list());
    }
}

void AdminMembersPane::showDetail() {
    const AdminMember* member = selected();
    if (member == nullptr) {
        shown_.reset();
        allowanceFor_.reset();
        detailStack_->setCurrentWidget(noSelection_);
        putDetail(*scroll_, nullptr);
        return;
    }
    detailStack_->setCurrentWidget(scroll_);
    if (detail_ && shown_ == *member) {
        return;
    }
    // The allowance stepper starts at the member's allowance when its row appears or the member changes.
    const bool resetAllowance = member->invitesThisMonth && allowanceFor_ != member->number;
    allowanceFor_ = member->invitesThisMonth ? std::optional(member->number) : std::nullopt;
    shown_ = *member;
    auto* made = new AdminMemberDetail(*member, *this, models_.account.accountNumber(), resetAllowance);
    putDetail(*scroll_, made);
    detail_ = made;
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
