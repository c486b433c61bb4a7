#include "app/admin/reports_pane.hpp"

#include "app/admin/admin_look.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/admin/admin_texts.hpp"
#include "app/admin/members_pane_list.hpp"
#include "app/admin/reports_pane_detail.hpp"
#include "app/widgets/controls/empty_state.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "app/widgets/time/time_texts.hpp"

#include <QCheckBox>
#include <QListView>
#include <QScrollArea>
#include <QSplitter>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmorin {
namespace {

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
        look.lines.push_back({{.sentence = *resolved,
                               .size = RowPiece::Size::smallCaption,
                               .color = AdminLook::green(palette)}});
    }
    return look;
}

} // namespace

AdminReportsPane::AdminReportsPane(AdminModels models, ShowMember showMember, QWidget* parent)
    : AdminRowsPane({.name = "reportsPane", .acts = Acts::withPassword, .failure = FailureShows::inBody},
                    models,
                    Rows(
                        &AdminData::reports, [](const AdminReport& report) { return report.id; },
                        AdminKeep::listedOrFirst),
                    parent),
      models_(models), showMember_(std::move(showMember)) {
    auto* split = new QSplitter(Qt::Horizontal);
    split->setChildrenCollapsible(false);
    setBody(split);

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
    list().setObjectName("reports");
    // The rows say how old each report is as they paint; once a minute they are painted again.
    ScreenClock::follow(*list().viewport(), ScreenClock::Cadence::minute,
                        [view = list().viewport()] { view->update(); });
    // In its column before its pages go in: a stack of no widget shows its first page as a window.
    listStack_ = new QStackedLayout;
    listLayout->addLayout(listStack_, 1);
    listStack_->addWidget(&list());
    empty_ = wrappingEmptyState();
    empty_->setObjectName("emptyReports");
    listStack_->addWidget(empty_);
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

    showList();
    showDetail();
    load();
}

AdminReportsPane::~AdminReportsPane() = default;

AdminReportDetail* AdminReportsPane::detail() const {
    return detail_;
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

AdminQuery AdminReportsPane::request() const {
    return ReportsPaneRules::query(includeResolved_);
}

RowLook AdminReportsPane::look(const AdminReport& report) const {
    return rowLook(report, palette());
}

void AdminReportsPane::selectionMoved() {
    runner().clearMessage();
    ReportsPaneRules::resetForSelection(form_);
    // The form is drawn afresh from the reset values.
    shown_.reset();
}

void AdminReportsPane::showList() {
    if (rows_.empty()) {
        const ReportsPaneRules::Empty shown = ReportsPaneRules::empty(failure(), includeResolved_);
        empty_->show(shown.symbol, qs(shown.title), {});
        listStack_->setCurrentWidget(empty_);
    } else {
        listStack_->setCurrentWidget(&list());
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
    if (report == nullptr || runner().busy()) {
        return;
    }
    act(ReportsPaneRules::resolve(*report, form_), {},
        {{.what = "Note", .text = form_.reason}, {.what = "Warning", .text = form_.warning}});
}

void AdminReportsPane::viewMember(int64_t number) {
    if (showMember_) {
        showMember_(AdminTexts::decimal(number));
    }
}

} // namespace velmorin
