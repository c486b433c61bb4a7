#pragma once
// What every operators' pane does alike, in one place: its column under the toolbar with Refresh,
// its request sent through the pane's loader (a request left unanswered fails after
// `AdminLoader::answerTime`), the failure line that takes the body's place while the last load was
// refused, and the stack that switches between them. A pane that acts has the runner here too, each
// action followed by a load; a refusal that load would take away with its row (or with the body, when
// the load fails) stays above the body instead (`AdminLeftRefusal`). A pane declares its request,
// takes what it shows from the answer and draws it; its rows and the row kept chosen are an `AdminRows`.
#include "app/admin/admin_left_refusal.hpp"
#include "app/admin/admin_models.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/session/records/answer.hpp"
#include "protocol/records/admin/admin_action.hpp"
#include "protocol/records/admin/admin_data.hpp"
#include "protocol/records/admin/admin_query.hpp"

#include <QWidget>

#include <functional>
#include <optional>
#include <string>
#include <variant>
#include <vector>

class QLabel;
class QStackedLayout;
class QVBoxLayout;

namespace velmorin {

class AdminLoader;
class AdminRunner;

class AdminLoadingPane : public QWidget {
    Q_OBJECT

public:
    ~AdminLoadingPane() override;

    // Sends the pane's request (on appearing, on Refresh, after each action).
    virtual void load();
    // Why the last load brought nothing: the refusal, or the server's silence.
    const std::optional<Sentence>& failure() const { return failure_; }
    // The failure as it was sent, for an empty state that shows it as outside text in its shape (and
    // gives what was sent to a copy and its tooltip).
    std::optional<std::string> sentFailure() const {
        return failure_ ? std::optional(failure_->sent()) : std::nullopt;
    }
    // Whether an answer came yet.
    bool loaded() const { return loaded_; }
    AdminRunner& runner() const { return *runner_; }

protected:
    enum class Acts {
        // Only reads.
        no,
        yes,
        // And asks for the operator's password where an action needs it.
        withPassword,
    };
    enum class FailureShows {
        // In a line of its own in place of the body.
        line,
        // Where the pane says it (a list's empty state); the body stays.
        inBody,
    };
    struct Shape {
        const char* name;
        Acts acts = Acts::no;
        FailureShows failure = FailureShows::line;
    };

    AdminLoadingPane(Shape shape, const AdminModels& models, QWidget* parent);

    // The pane's column, under its toolbar.
    QVBoxLayout& paneColumn() const { return *column_; }
    // Puts the body in the column, taking the room left; with a failure line, in a stack with it. A
    // page of `waiting` shows while the pane is not `ready`. Once, after what stands above the body.
    void setBody(QWidget* body, QWidget* waiting = nullptr);
    // Another page of the body's stack, which the pane shows in `refill` for reasons of its own.
    void addPage(QWidget* page);
    void showPage(QWidget* page);
    // Shows the failure line, the waiting page or the body, as the pane stands.
    void showState();

    virtual AdminQuery request() const = 0;
    // The answer's data, null when the load was refused.
    virtual void take(const AdminData* data) = 0;
    // Draws what was taken; after each answer.
    virtual void refill() = 0;
    // Whether the body has something to show.
    virtual bool ready() const { return true; }

    AdminLoader& loader() const { return *loader_; }
    // Runs an action, then loads; `taken` first, once the server took it. `typed` is what the operator
    // typed for it, given back with a refusal whose row the load takes away.
    void act(AdminAction action, std::function<void()> taken = {}, std::vector<AdminTyped> typed = {});

    // The key of the row whose detail (and result view) shows now; none in a pane without rows.
    using RowKey = std::variant<int64_t, std::string, OutsideWords>;
    virtual std::optional<RowKey> shownRow() const { return std::nullopt; }
    template <class Key> static std::optional<RowKey> rowKey(const std::optional<Key>& key) {
        return key ? std::optional<RowKey>(*key) : std::nullopt;
    }

private:
    // An action on its way: the row it was for and what was typed for it.
    struct Acting {
        std::optional<RowKey> row;
        std::vector<AdminTyped> typed;
        std::function<void()> taken;
    };
    void acted(const Acting& acting);
    void answered(const Answer<AdminData>& answer);

    FailureShows failureShows_;
    AdminLoader* loader_;
    AdminRunner* runner_ = nullptr;
    QVBoxLayout* column_;
    QStackedLayout* stack_ = nullptr;
    QWidget* body_ = nullptr;
    QWidget* waiting_ = nullptr;
    QLabel* failed_ = nullptr;
    AdminLeftRefusal* leftRefusal_;
    // The action that waits for the password sheet.
    Acting confirming_;
    // A refused action's, until the load after it says whether its row is still shown.
    std::optional<std::pair<Refusal, Acting>> refused_;
    std::optional<Sentence> failure_;
    bool loaded_ = false;
};

} // namespace velmorin
