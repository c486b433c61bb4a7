#pragma once
// The operators' admin panel: shown only while the session is signed on as an operator, otherwise a
// closed view that says why (or, while an operator's session reconnects, that it waits for it). The panel is
// a sidebar of panes and the selected pane's view; the view and the whole panel are made afresh when they
// come back, while the selection and the member asked for last live as long as the window.
#include "app/admin/admin_models.hpp"
#include "app/admin/admin_window_rules.hpp"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QListWidget;
class QStackedLayout;
class QVBoxLayout;

namespace velmorin {

class AdminWindow : public QWidget {
    Q_OBJECT

public:
    explicit AdminWindow(AdminModels models, QWidget* parent = nullptr);
    ~AdminWindow() override;

    const std::optional<AdminPane>& pane() const { return pane_; }
    const std::optional<std::string>& memberToShow() const { return memberToShow_; }
    // The sidebar's selection; none shows the Reports pane.
    void select(std::optional<AdminPane> pane);
    // Another pane's jump: remembers the member, then selects Members.
    void showMember(const std::string& member);

    // The open panel and the selected pane's view; null while closed.
    QWidget* panel() const { return panel_; }
    QWidget* detail() const { return detail_; }

private:
    void follow();
    void openPanel();
    void showDetail();

    AdminModels models_;
    std::optional<AdminPane> pane_ = AdminPane::reports;
    std::optional<std::string> memberToShow_;

    QStackedLayout* stack_;
    QWidget* closed_;
    QLabel* closedSymbol_;
    QLabel* closedTitle_;
    QLabel* closedText_;
    QPointer<QWidget> panel_;
    QListWidget* sidebar_ = nullptr;
    QVBoxLayout* detailColumn_ = nullptr;
    QPointer<QWidget> detail_;
    // What the view on show was made for: its pane and, for Members, its first search.
    std::optional<AdminPane> detailPane_;
    std::optional<std::string> detailMember_;
};

} // namespace velmorin
