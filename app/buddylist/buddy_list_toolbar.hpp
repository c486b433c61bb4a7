#pragma once
// The toolbar at the foot of the buddy list. Its three variants (apps as buttons, apps in a menu, then
// closer spacing) are built ahead, and the first that fits the width shows.
#include "app/buddylist/toolbar_rules.hpp"

#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

class QStackedLayout;

namespace velmorin {

class TourHighlight;

class BuddyListToolbar : public QWidget {
    Q_OBJECT

public:
    // What a control or its menu asks for goes to `perform`.
    BuddyListToolbar(PerformCommand perform, QWidget* parent = nullptr);

    // Makes the controls again only when the facts differ from those shown.
    void show(const ToolbarFacts& facts);
    void followTour(const std::optional<std::string>& target);
    // 0, 1 or 2: which variant shows.
    int variant() const;
    QWidget* current() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void build(const ToolbarFacts& facts);
    void showWaiting(const ToolbarFacts& facts);
    QWidget* makeVariant(const ToolbarFacts& facts, bool appsAsMenu, int spacing);
    void choose();

    PerformCommand perform_;
    QStackedLayout* variants_;
    // A highlight goes with its control.
    std::vector<QPointer<TourHighlight>> highlights_;
    std::optional<std::string> target_;
    std::optional<ToolbarFacts> facts_;
    std::vector<std::string> shownAddMenu_;
};

} // namespace velmorin
