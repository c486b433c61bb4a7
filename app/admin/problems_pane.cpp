#include "app/admin/problems_pane.hpp"

#include "app/admin/admin_look.hpp"
#include "app/admin/admin_tables.hpp"
#include "app/admin/problems_pane_rules.hpp"
#include "app/widgets/controls/empty_state.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/time/time_texts.hpp"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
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
    for (const AdminProblemsRules::Kind& kind : AdminProblemsRules::kinds()) {
        picker_->addItem(qs(kind.label), qs(kind.word));
    }
    picker_->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    connect(picker_, &QComboBox::currentIndexChanged, this, [this] {
        kind_ = picker_->currentData().toString().toStdString();
        refill();
    });
    bar->addWidget(picker_);
    bar->addStretch(1);
    bar->addWidget(AdminLook::caption("The last two weeks"));
    paneColumn().addLayout(bar);

    table_ = AdminTables::table(
        {QStringLiteral("When"), QStringLiteral("What"), QStringLiteral("Member"), QStringLiteral("Details")},
        "problems");
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    AdminTables::fixColumns(table_, {{0, 140}, {1, 95}, {2, 100}});
    // A long detail shows at most three lines; the whole text is in its tip and copies with the row.
    AdminTables::limitRows(table_, 3);
    connect(table_, &QTableWidget::itemSelectionChanged, this, [this] {
        const QList<QTableWidgetItem*> chosen = table_->selectedItems();
        if (!chosen.isEmpty()) {
            problems_.select(chosen.front()->data(Qt::UserRole).toLongLong());
        }
    });
    setBody(table_);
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
        const AdminData sample{.problems = *preview_};
        problems_.take(&sample);
        refill();
        return;
    }
    AdminLoadingPane::load();
}

AdminQuery AdminProblemsPane::request() const {
    return AdminProblemsRules::query();
}

void AdminProblemsPane::refill() {
    const std::vector<std::size_t> shown = AdminProblemsRules::shown(problems(), kind_);
    // After a failed load its line stays.
    if (!failure()) {
        showPage(shown.empty() ? static_cast<QWidget*>(empty_) : table_);
    }
    const QSignalBlocker quiet(table_);
    table_->setRowCount(0);
    table_->setRowCount(static_cast<int>(shown.size()));
    for (int row = 0; row < static_cast<int>(shown.size()); ++row) {
        const AdminProblem& problem = problems()[shown[static_cast<std::size_t>(row)]];
        QTableWidgetItem* when = AdminTables::cell(TimeTexts::dateTime(problem.at).toStdString());
        when->setData(Qt::UserRole, static_cast<qlonglong>(problem.id));
        table_->setItem(row, 0, when);
        table_->setItem(row, 1, AdminTables::cell(AdminProblemsRules::label(problem.kind)));
        table_->setItem(row, 2, AdminTables::cell({}));
        if (const auto title = AdminProblemsRules::memberTitle(problem)) {
            QPushButton* link = AdminTables::linkButton(*title, QStringLiteral("member%1").arg(row));
            const std::string reference = AdminProblemsRules::memberReference(problem).value_or(*title);
            connect(link, &QPushButton::clicked, this, [this, reference] { showMember_(reference); });
            table_->setCellWidget(row, 2, link);
        }
        QTableWidgetItem* details = AdminTables::cell(problem.text);
        details->setToolTip(OutsideText::sent(problem.text));
        table_->setItem(row, 3, details);
        if (problems_.selection() == problem.id) {
            table_->selectRow(row);
        }
    }
    AdminTables::fitRows(table_);
}

} // namespace velmorin
