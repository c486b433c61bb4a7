#include "app/admin/admin_loading_pane.hpp"

#include "app/admin/admin_loader.hpp"
#include "app/admin/admin_look.hpp"
#include "app/admin/admin_password_sheet.hpp"
#include "app/admin/admin_runner.hpp"
#include "app/widgets/text/failure_line.hpp"

#include <QLabel>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace velmorin {

AdminLoadingPane::AdminLoadingPane(Shape shape, const AdminModels& models, QWidget* parent)
    : QWidget(parent), failureShows_(shape.failure),
      loader_(new AdminLoader(models.operators, models.timers, this)) {
    setObjectName(QString::fromLatin1(shape.name));
    if (shape.acts != Acts::no) {
        runner_ = new AdminRunner(models.operators, models.timers, this);
    }
    column_ = AdminLook::paneColumn(*this, [this] { load(); });
    leftRefusal_ = new AdminLeftRefusal(this);
    if (shape.acts == Acts::withPassword) {
        attachPasswordSheet(*this, *runner_, [this] { acted(confirming_); });
    }
}

AdminLoadingPane::~AdminLoadingPane() = default;

void AdminLoadingPane::setBody(QWidget* body, QWidget* waiting) {
    body_ = body;
    column_->addWidget(leftRefusal_);
    if (failureShows_ == FailureShows::inBody) {
        column_->addWidget(body, 1);
        return;
    }
    // The pages go into the stack before it joins the column, as the panes always built them: the
    // Invites table measured in the pane at once has a header lower than after a change of look.
    // A stack with no widget yet shows its first page as a window of its own. Until it joins, the pages
    // are children of a holder shown off the screen, so they are measured as they always were (the
    // Invites table's header otherwise stands lower when built in a skin than after a switch to it).
    QWidget holder;
    holder.setAttribute(Qt::WA_DontShowOnScreen);
    holder.show();
    stack_ = new QStackedLayout;
    const auto add = [&](QWidget* page) {
        page->setParent(&holder);
        stack_->addWidget(page);
    };
    if (waiting != nullptr) {
        waiting_ = waiting;
        add(waiting);
    }
    add(body);
    failed_ = AdminLook::failure();
    add(failed_);
    column_->addLayout(stack_, 1);
    showState();
}

void AdminLoadingPane::addPage(QWidget* page) {
    stack_->addWidget(page);
}

void AdminLoadingPane::showPage(QWidget* page) {
    stack_->setCurrentWidget(page);
}

void AdminLoadingPane::showState() {
    if (stack_ == nullptr) {
        return;
    }
    if (failure_) {
        showPage(failed_);
    } else {
        showPage(waiting_ != nullptr && !ready() ? waiting_ : body_);
    }
}

void AdminLoadingPane::load() {
    loader_->load(request(), [this](const Answer<AdminData>& answer) { answered(answer); });
}

void AdminLoadingPane::answered(const Answer<AdminData>& answer) {
    const auto* data = std::get_if<AdminData>(&answer);
    take(data);
    if (data != nullptr) {
        failure_.reset();
    } else {
        // Not the body's empty state: the operator is told why nothing is listed.
        failure_ = std::get<Refusal>(answer).reason;
        if (failed_ != nullptr) {
            FailureLine::show(*failed_, failure_, FailureLine::Visibility::kept);
        }
    }
    // The result view stands in the row's detail, which goes once another row shows, and in the
    // body, which the failure line replaces.
    std::optional<std::pair<Refusal, Acting>> left;
    if (refused_ && (shownRow() != refused_->second.row || (failure_ && failed_ != nullptr))) {
        left = std::move(refused_);
        // Not to be shown again under the row that shows now.
        runner_->clearMessage();
    }
    refused_.reset();
    loaded_ = true;
    showState();
    refill();
    // Once the body shows what was taken: a line shown before makes the list ask its model for rows
    // that are gone.
    if (left) {
        leftRefusal_->setRefusal(left->first, left->second.typed);
    }
}

void AdminLoadingPane::act(AdminAction action, std::function<void()> taken, std::vector<AdminTyped> typed) {
    leftRefusal_->clear();
    refused_.reset();
    Acting acting{.row = shownRow(), .typed = std::move(typed), .taken = std::move(taken)};
    if (action.needsPassword() && !action.password) {
        confirming_ = std::move(acting);
        runner_->run(std::move(action), {});
        return;
    }
    runner_->run(std::move(action), [this, acting = std::move(acting)] { acted(acting); });
}

void AdminLoadingPane::acted(const Acting& acting) {
    if (const auto& refusal = runner_->refusal()) {
        refused_.emplace(*refusal, acting);
    } else if (acting.taken) {
        acting.taken();
    }
    load();
}

} // namespace velmorin
