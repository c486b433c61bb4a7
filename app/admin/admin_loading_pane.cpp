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
    if (shape.acts == Acts::withPassword) {
        attachPasswordSheet(*this, *runner_, [this] { load(); });
    }
}

AdminLoadingPane::~AdminLoadingPane() = default;

void AdminLoadingPane::setBody(QWidget* body, QWidget* waiting) {
    body_ = body;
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
        failure_ = std::get<Refusal>(answer).text;
        if (failed_ != nullptr) {
            FailureLine::show(*failed_, failure_, FailureLine::Visibility::kept);
        }
    }
    loaded_ = true;
    showState();
    refill();
}

void AdminLoadingPane::act(AdminAction action, std::function<void()> taken) {
    runner_->run(std::move(action), [this, taken = std::move(taken)] {
        if (taken && !runner_->error()) {
            taken();
        }
        load();
    });
}

} // namespace velmorin
