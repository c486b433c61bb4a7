#pragma once
// A menu that draws its destructive commands (leaving, removing) in the red of destructive buttons,
// so that they stand apart from the rest. An action is marked with `markDestructive`.
#include <QMenu>

namespace velmorin {

class CommandMenu : public QMenu {
public:
    using QMenu::QMenu;

    static void markDestructive(QAction& action);
    static bool isDestructive(const QAction& action);

protected:
    void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override;
};

} // namespace velmorin
