/*
 * Shows a list of reports beside the detail of the selected one, and resolves that report on
 * request. The resolve form's values live in form_, which the detail widget edits directly and
 * resolve() turns into an action. Moving the selection clears the last message, resets the form
 * and draws the detail again, in that order. Ticking "Show resolved" changes the query and loads
 * the list anew.
 */
#include "app/admin/reports_pane.hpp"

#include "app/admin/admin_look.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/admin/admin_texts.hpp"
#include "app/admin/members_pane_list.hpp"
#include "app/admin/reports_pane_detail.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/screen_clock.hpp"
#include "app/widgets/time/time_texts.hpp"

#include <QCheckBox>
#include <QListView>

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
    // An open report yields nothing here, so its row has two lines and a resolved one has three.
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
    showResolved_ = new QCheckBox(QStringLiteral("Show resolved"));
    showResolved_->setObjectName("showResolved");
    // The box calls the same setter as code does, so a click and a call take one path.
    connect(showResolved_, &QCheckBox::toggled, this, &AdminReportsPane::setIncludeResolved);
    list().setObjectName("reports");
    // The rows say how old each report is as they paint; once a minute they are painted again.
    ScreenClock::follow(*list().viewport(), ScreenClock::Cadence::minute,
                        [view = list().viewport()] { view->update(); });
    setSplit({.listWidth = 260,
              .empty = "emptyReports",
              .nothingChosen = {"exclamationmark.bubble", QStringLiteral("Select a Report")},
              .detailWidth = 360,
              .listShare = 300,
              .detailShare = 500},
             showResolved_);
    // includeResolved_ starts false, like the unticked box, so this first load asks for open
    // reports only.
    load();
}

AdminReportsPane::~AdminReportsPane() = default;

AdminReportDetail* AdminReportsPane::detail() const {
    // The cast is unchecked and relies on detail(report) below creating an AdminReportDetail.
    // Returning another type of widget there would break it.
    return static_cast<AdminReportDetail*>(shownDetail());
}

void AdminReportsPane::setIncludeResolved(bool on) {
    // A call from code that differs from the box only ticks or unticks it. That emits toggled,
    // which calls this method again with the box already matching, and the inner call does the
    // work.
    if (showResolved_->isChecked() != on) {
        showResolved_->setChecked(on);
        return;
    }
    // A repeated value causes no second load.
    if (includeResolved_ == on) {
        return;
    }
    // Must change before the two calls below, because empty() and request() both read it.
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
    redrawDetail();
}

AdminSplit::Empty AdminReportsPane::empty() const {
    const ReportsPaneRules::Empty shown = ReportsPaneRules::empty(sentFailure(), includeResolved_);
    return {shown.symbol, qs(shown.title)};
}

QWidget* AdminReportsPane::detail(const AdminReport& report) {
    // The widget keeps a reference to this pane, so it must not outlive it.
    return new AdminReportDetail(report, *this);
}

void AdminReportsPane::resolve() {
    const AdminReport* report = selected();
    // Covers a press with nothing selected and a second press while the runner is still at work.
    if (report == nullptr || runner().busy()) {
        return;
    }
    act(ReportsPaneRules::resolve(*report, form_), {},
        {{.what = "Note", .text = form_.reason}, {.what = "Warning", .text = form_.warning}});
}

void AdminReportsPane::viewMember(int64_t number) {
    // Calling an empty std::function throws, so a pane built without a handler ignores the
    // request.
    if (showMember_) {
        // The number is passed without a "#" in front, unlike the reference the Problems pane
        // passes.
        showMember_(AdminTexts::decimal(number));
    }
}

} // namespace velmorin
