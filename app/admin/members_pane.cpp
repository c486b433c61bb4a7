#include "app/admin/members_pane.hpp"

#include "app/widgets/face_sizes.hpp"
#include "app/admin/admin_loader.hpp"
#include "app/admin/admin_look.hpp"
#include "app/admin/admin_password_sheet.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/admin/member_detail.hpp"
#include "app/admin/member_detail_sheet.hpp"
#include "app/admin/members_pane_list.hpp"
#include "app/admin/members_pane_rules.hpp"
#include "app/widgets/empty_state.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/account.hpp"
#include "protocol/records/countries/countries.hpp"

#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmorin {
namespace {

constexpr auto numberOf = [](const AdminMember& member) { return member.number; };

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
    : QWidget(parent), models_(models), runner_(new AdminRunner(models.operators, models.timers, this)),
      loader_(new AdminLoader(models.operators, models.timers, this)) {
    setObjectName("membersPane");
    QVBoxLayout* outer = AdminLook::paneColumn(*this, [this] { load(); });
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    outer->addWidget(split, 1);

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
    connect(searchField_, &QLineEdit::textChanged, this, [this](const QString& text) { search_ = text.toStdString(); });
    connect(searchField_, &QLineEdit::returnPressed, this, &AdminMembersPane::load);
    auto* padded = new QVBoxLayout;
    padded->setContentsMargins(8, 8, 8, 8);
    padded->addWidget(searchField_);
    listLayout->addLayout(padded);
    model_ = new AdminRowsModel(
        [this](int row) { return rowLook(members_[static_cast<std::size_t>(row)], palette()); }, this);
    list_ = adminRowsView(*model_);
    list_->setObjectName("members");
    listStack_ = new QStackedLayout;
    listStack_->addWidget(list_);
    empty_ = wrappingEmptyState();
    empty_->setObjectName("emptyMembers");
    listStack_->addWidget(empty_);
    listLayout->addLayout(listStack_, 1);
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!following_ && current.isValid()) {
            select(members_[static_cast<std::size_t>(current.row())].number);
        }
    });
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

    attachPasswordSheet(*this, *runner_, [this] { load(); });

    // On appearing: the search handed over, also when empty, then a load.
    search_ = std::move(initialSearch);
    searchField_->setText(qs(search_));
    showList();
    showDetail();
    load();
}

AdminMembersPane::~AdminMembersPane() = default;

AdminMemberDetail* AdminMembersPane::detail() const { return detail_; }

const AdminMember* AdminMembersPane::selected() const {
    const auto row = MembersPaneRules::rowOf(members_, selection_, numberOf);
    return row ? &members_[*row] : nullptr;
}

void AdminMembersPane::load() {
    loader_->load(MembersPaneRules::query(search_),
                  [this](const Answer<AdminData>& answer) { answered(answer); });
}

void AdminMembersPane::answered(const Answer<AdminData>& answer) {
    loadError_ = MembersPaneRules::takeAnswer(answer, &AdminData::members, members_);
    following_ = true;
    model_->reset(static_cast<int>(members_.size()));
    following_ = false;
    setSelection(MembersPaneRules::keptSelection(members_, selection_, numberOf));
    showList();
    showDetail();
}

void AdminMembersPane::select(std::optional<int64_t> number) {
    setSelection(number);
    showDetail();
}

void AdminMembersPane::setSelection(std::optional<int64_t> number) {
    if (number != selection_) {
        selection_ = number;
        // The outcome of an action on one member is not shown under another; codes stay.
        runner_->clearMessage();
        if (sheet_ && (!selection_ || *selection_ != sheet_->member().number)) {
            sheet_->memberGone();
        }
    }
    following_ = true;
    showCurrentRow(*list_, MembersPaneRules::rowOf(members_, selection_, numberOf));
    following_ = false;
}

void AdminMembersPane::showList() {
    if (members_.empty()) {
        // Verbatim: an error sentence is shown as the server or the session gave it.
        empty_->show(MembersPaneRules::emptySymbol, qs(MembersPaneRules::emptyTitle(loadError_)), {});
        listStack_->setCurrentWidget(empty_);
    } else {
        listStack_->setCurrentWidget(list_);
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
    runner_->run(MemberDetailRules::action(act, *member, inputs_), [this] { reloadUnlessRefused(); });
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
    auto* sheet = new MemberAskSheet(ask, *member, inputs_, [this](bool confirmed) { closeAsk(confirmed); }, this);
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
    runner_->run(MemberDetailRules::action(act, member, inputs_), [this, notice] {
        // A notice the server took is done with; a refused one stays to be sent again.
        if (notice && runner_->message()) {
            inputs_.noticeText.clear();
        }
        reloadUnlessRefused();
    });
}

void AdminMembersPane::reloadUnlessRefused() {
    // A refused action changed nothing to list again, and a reload the server refuses as well would
    // empty the list, take the member's detail away and its refusal with it.
    if (!runner_->error()) {
        load();
    }
}

} // namespace velmorin
