#include "app/admin/reports_pane.hpp"

#include "app/widgets/face_sizes.hpp"
#include "app/admin/admin_loader.hpp"
#include "app/admin/admin_look.hpp"
#include "app/admin/admin_password_sheet.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/admin/admin_texts.hpp"
#include "app/admin/members_pane_list.hpp"
#include "app/admin/members_pane_rules.hpp"
#include "app/admin/reports_pane_detail.hpp"
#include "app/widgets/empty_state.hpp"
#include "app/widgets/screen_clock.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time_texts.hpp"

#include <QCheckBox>
#include <QItemSelectionModel>
#include <QListView>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmorin {
namespace {

constexpr auto idOf = [](const AdminReport& report) { return report.id; };

RowLook rowLook(const AdminReport& report, const QPalette& palette) {
    RowLook look;
    look.lineSpacing = 2;
    look.lines.push_back(
        {{.text = qs(ReportsPaneRules::reasonLabel(report.reason)), .semibold = report.open}});
    look.trailing = RowPiece{
        .text = TimeTexts::relative(QDateTime::fromMSecsSinceEpoch(report.at), ScreenClock::dateTime()),
        .size = RowPiece::Size::caption,
        .secondary = true};
    look.lines.push_back(
        {{.sentence = ReportsPaneRules::byLine(report), .size = RowPiece::Size::caption, .secondary = true}});
    if (const auto resolved = ReportsPaneRules::resolvedLine(report)) {
        look.lines.push_back({{.sentence = *resolved, .size = RowPiece::Size::smallCaption, .color = AdminLook::green(palette)}});
    }
    return look;
}

} // namespace

AdminReportsPane::AdminReportsPane(AdminModels models, ShowMember showMember, QWidget* parent)
    : QWidget(parent), models_(models), showMember_(std::move(showMember)),
      runner_(new AdminRunner(models.operators, models.timers, this)),
      loader_(new AdminLoader(models.operators, models.timers, this)) {
    setObjectName("reportsPane");
    QVBoxLayout* outer = AdminLook::paneColumn(*this, [this] { load(); });
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    outer->addWidget(split, 1);

    auto* listColumn = new QWidget;
    FaceSizes::windowColumn(*listColumn, 260);
    auto* listLayout = new QVBoxLayout(listColumn);
    listLayout->setContentsMargins(0, 0, 0, 0);
    listLayout->setSpacing(0);
    showResolved_ = new QCheckBox(QStringLiteral("Show resolved"));
    showResolved_->setObjectName("showResolved");
    connect(showResolved_, &QCheckBox::toggled, this, &AdminReportsPane::setIncludeResolved);
    auto* padded = new QVBoxLayout;
    padded->setContentsMargins(8, 8, 8, 8);
    padded->addWidget(showResolved_);
    listLayout->addLayout(padded);
    model_ = new AdminRowsModel([this](int row) { return rowLook(reports_[static_cast<std::size_t>(row)], palette()); }, this);
    list_ = adminRowsView(*model_);
    list_->setObjectName("reports");
    // The rows say how old each report is as they paint; once a minute they are painted again.
    ScreenClock::follow(*list_->viewport(), ScreenClock::Cadence::minute, [view = list_->viewport()] { view->update(); });
    listStack_ = new QStackedLayout;
    listStack_->addWidget(list_);
    empty_ = wrappingEmptyState();
    empty_->setObjectName("emptyReports");
    listStack_->addWidget(empty_);
    listLayout->addLayout(listStack_, 1);
    connect(list_->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (!following_ && current.isValid()) {
            select(reports_[static_cast<std::size_t>(current.row())].id);
        }
    });
    split->addWidget(listColumn);

    auto* detailColumn = new QWidget;
    FaceSizes::windowColumn(*detailColumn, 360);
    detailStack_ = new QStackedLayout(detailColumn);
    noSelection_ = new EmptyState;
    noSelection_->setObjectName("noSelection");
    noSelection_->show("exclamationmark.bubble", QStringLiteral("Select a Report"), {});
    detailStack_->addWidget(noSelection_);
    scroll_ = new QScrollArea;
    scroll_->setObjectName("detailScroll");
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    detailStack_->addWidget(scroll_);
    split->addWidget(detailColumn);
    split->setStretchFactor(1, 1);
    split->setSizes({300, 500});

    attachPasswordSheet(*this, *runner_, [this] { load(); });
    showList();
    showDetail();
    load();
}

AdminReportsPane::~AdminReportsPane() = default;

AdminReportDetail* AdminReportsPane::detail() const { return detail_; }

const AdminReport* AdminReportsPane::selected() const {
    const auto row = MembersPaneRules::rowOf(reports_, selection_, idOf);
    return row ? &reports_[*row] : nullptr;
}

void AdminReportsPane::setIncludeResolved(bool on) {
    if (showResolved_->isChecked() != on) {
        showResolved_->setChecked(on);
        return;
    }
    if (includeResolved_ == on) {
        return;
    }
    includeResolved_ = on;
    showList();
    load();
}

void AdminReportsPane::load() {
    loader_->load(ReportsPaneRules::query(includeResolved_),
                  [this](const Answer<AdminData>& answer) { answered(answer); });
}

void AdminReportsPane::answered(const Answer<AdminData>& answer) {
    loadError_ = MembersPaneRules::takeAnswer(answer, &AdminData::reports, reports_);
    following_ = true;
    model_->reset(static_cast<int>(reports_.size()));
    following_ = false;
    setSelection(MembersPaneRules::keptSelection(reports_, selection_, idOf));
    showList();
    showDetail();
}

void AdminReportsPane::select(std::optional<int64_t> id) {
    setSelection(id);
    showDetail();
}

void AdminReportsPane::setSelection(std::optional<int64_t> id) {
    if (id != selection_) {
        selection_ = id;
        runner_->clearMessage();
        ReportsPaneRules::resetForSelection(form_);
        // The form is drawn afresh from the reset values.
        shown_.reset();
    }
    following_ = true;
    showCurrentRow(*list_, MembersPaneRules::rowOf(reports_, selection_, idOf));
    following_ = false;
}

void AdminReportsPane::showList() {
    if (reports_.empty()) {
        const ReportsPaneRules::Empty shown = ReportsPaneRules::empty(loadError_, includeResolved_);
        empty_->show(shown.symbol, qs(shown.title), {});
        listStack_->setCurrentWidget(empty_);
    } else {
        listStack_->setCurrentWidget(list_);
    }
}

void AdminReportsPane::showDetail() {
    const AdminReport* report = selected();
    if (report == nullptr) {
        shown_.reset();
        detailStack_->setCurrentWidget(noSelection_);
        putDetail(*scroll_, nullptr);
        return;
    }
    detailStack_->setCurrentWidget(scroll_);
    if (detail_ && shown_ == *report) {
        return;
    }
    shown_ = *report;
    auto* made = new AdminReportDetail(*report, *this);
    putDetail(*scroll_, made);
    detail_ = made;
}

void AdminReportsPane::resolve() {
    const AdminReport* report = selected();
    if (report == nullptr || runner_->busy()) {
        return;
    }
    runner_->run(ReportsPaneRules::resolve(*report, form_), [this] { load(); });
}

void AdminReportsPane::viewMember(int64_t number) {
    if (showMember_) {
        showMember_(AdminTexts::decimal(number));
    }
}

} // namespace velmorin
