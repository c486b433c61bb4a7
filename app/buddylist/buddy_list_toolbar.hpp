#pragma once
// The toolbar at the foot of the buddy list. Its three variants (apps as buttons, apps in a menu, then
// closer spacing) are built ahead, and the first that fits the width shows. While the kinds of controls
// stay the same (a welcome's new app list of as many apps), the controls take what they show in place.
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

    // Makes the controls again only when the kinds of controls differ from those shown; otherwise
    // changes their names, tooltips, faces, menus, badges and commands in place.
    void show(const ToolbarFacts& facts);
    void followTour(const std::optional<std::string>& target);
    // 0, 1 or 2: which variant shows.
    int variant() const;
    QWidget* current() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // One control of a variant as shown; a space has no widget.
    struct Shown {
        ToolbarItem::Kind kind;
        QPointer<QWidget> widget;
        QPointer<TourHighlight> highlight;
        // Read when clicked, so that a control changed in place asks for what it shows now.
        std::optional<BuddyListCommand> command;
    };
    struct Variant {
        bool appsAsMenu;
        int spacing;
    };
    static constexpr Variant variantLooks[] = {{false, 10}, {true, 10}, {true, 6}};
    // Round the row of controls.
    static constexpr int margin = 8;

    void build(const ToolbarFacts& facts);
    void update(const ToolbarFacts& facts);
    void refresh(Shown& shown, const ToolbarItem& item);
    QWidget* makeVariant(const ToolbarFacts& facts, std::size_t variant);
    void choose();
    void fitMargins();

    PerformCommand perform_;
    QStackedLayout* variants_;
    std::vector<std::vector<Shown>> shown_;
    // What tells the controls' kinds apart, for each variant: equal, and they change in place.
    std::vector<std::vector<std::string>> shapes_;
    std::optional<std::string> target_;
    std::optional<ToolbarFacts> facts_;
    std::vector<std::string> shownAddMenu_;
};

} // namespace velmorin
