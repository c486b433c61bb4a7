/*
 * Puts a kind picker above a table of problems and keeps the two in step. Rows enter problems_
 * through take(), either from loaded data or from the preview given at construction, and refill()
 * then works out which positions match kind_ and hands them to the table. A change in the picker
 * runs refill() alone, so narrowing the list sends no request. The constructor calls load() last
 * because refill() needs the table and the empty page to exist.
 */
#include "app/admin/problems_pane.hpp"

#include "app/admin/admin_look.hpp"
#include "app/admin/admin_tables.hpp"
#include "app/admin/problems_pane_rules.hpp"
#include "app/widgets/controls/empty_state.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/time_texts.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableWidgetItem>
#include <QVBoxLayout>

namespace velmorin {

AdminProblemsPane::AdminProblemsPane(AdminModels models, std::function<void(const std::string&)> showMember,
                                     std::optional<std::vector<AdminProblem>> preview, QWidget* parent)
    : AdminLoadingPane({.name = "problemsPane"}, models, parent), showMember_(std::move(showMember)),
      preview_(std::move(preview)), kind_(AdminProblemsRules::all) {
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(8, 8, 8, 8);
    bar->addWidget(new QLabel(QStringLiteral("Show")));
    picker_ = new QComboBox;
    picker_->setObjectName("kind");
    // The label is what the picker displays and the word is the item's data. The filter reads the
    // data, so a label can be reworded without touching the filter.
    for (const AdminProblemsRules::Kind& kind : AdminProblemsRules::kinds()) {
        picker_->addItem(qs(kind.label), qs(kind.word));
    }
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Connected after the items are in: adding the first item to an empty combo box changes its
    // current index, which would run refill() while table_ is still unset.
    connect(picker_, &QComboBox::currentIndexChanged, this, [this] {
        kind_ = picker_->currentData().toString().toStdString();
        refill();
    });
    bar->addWidget(picker_);
    bar->addStretch(1);
    bar->addWidget(AdminLook::caption("The last two weeks"));
    paneColumn().addLayout(bar);

    using ColumnWidths::dragged;
    table_ = new AdminColumns<AdminProblem>(
        // A long detail shows at most three lines; the whole text is in its tip and copies with the row.
        {.name = "problems", .lines = 3},
        {{"When", dragged(140),
          [](const AdminProblem& problem, int) { return TimeTexts::dateTime(problem.at).toStdString(); }},
         {"What", dragged(95),
          [](const AdminProblem& problem, int) { return AdminProblemsRules::label(problem.kind); }},
         {"Member", dragged(100),
          [this](const AdminProblem& problem, int at) { return memberCell(problem, at); }},
         {"Details", ColumnWidths::rest(),
          [](const AdminProblem& problem, int) {
              AdminCell details(problem.text);
              details.item->setData(Qt::ToolTipRole, OutsideText::itemText(problem.text));
              return details;
          }}},
        [this](const AdminProblem& problem) { problems_.select(problem.id); });
    setBody(table_->widget());
    empty_ = new EmptyState;
    empty_->setObjectName("nothingWrong");
    empty_->show("checkmark.circle", QStringLiteral("Nothing's gone wrong"),
                 QStringLiteral("Refused uploads and sign-ups, lockouts, recovery codes, and apps that stay "
                                "disconnected show up here."));
    addPage(empty_);
    load();
}

AdminProblemsPane::~AdminProblemsPane() = default;

void AdminProblemsPane::load() {
    if (preview_) {
        // The sample is wrapped in an AdminData because problems_ reads its rows through the
        // &AdminData::problems member. Returning before the base's load() is what keeps a preview
        // from sending a request.
        const AdminData sample{.problems = *preview_};
        problems_.take(&sample);
        refill();
        return;
    }
    AdminLoadingPane::load();
}

AdminQuery AdminProblemsPane::request() const {
    // Takes no account of kind_, so the rows of one load serve every choice in the picker.
    return AdminProblemsRules::query();
}

// The member a problem concerns, as a link to their detail.
AdminCell AdminProblemsPane::memberCell(const AdminProblem& problem, int at) {
    // Stays a blank cell without a widget when the problem has neither a name nor a number.
    AdminCell cell(std::string{});
    if (const auto title = AdminProblemsRules::memberTitle(problem)) {
        QPushButton* link = AdminTables::linkButton(*title, QStringLiteral("member%1").arg(at));
        const std::string reference = AdminProblemsRules::memberReference(problem).value_or(*title);
        // The reference is captured by value, since the problem belongs to the caller's list and
        // may be gone by the time of the click.
        connect(link, &QPushButton::clicked, this, [this, reference] { showMember_(reference); });
        cell.widget = link;
    }
    return cell;
}

void AdminProblemsPane::refill() {
    // These are positions in problems(), not copies, so they hold only for the list as it is now
    // and are worked out again on each refill.
    std::vector<std::size_t> shown = AdminProblemsRules::shown(problems(), kind_);
    // After a failed load its line stays.
    if (!failure()) {
        showPage(shown.empty() ? static_cast<QWidget*>(empty_) : table_->widget());
    }
    table_->fill(problems(), std::move(shown));
    // The selection is kept in problems_ by id rather than by row, so it can be marked again after
    // the rows have been filled in anew.
    table_->showChosen(problems_.selected());
}

} // namespace velmorin
