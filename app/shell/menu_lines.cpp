/*
 * Walks the menu bar's actions and writes each top title with its visible items. A submenu shows
 * up by its title alone, since its own items are not walked.
 */
#include "app/shell/menu_lines.hpp"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QStringList>

namespace velmorin {

QString MenuLines::withoutMnemonic(const QString& title) {
    QString plain;
    for (qsizetype index = 0; index < title.size(); ++index) {
        // Skips the marker and copies whatever follows, so "Save && E&xit" gives "Save & Exit". An
        // "&" at the very end has nothing to mark and is kept.
        if (title[index] == u'&' && index + 1 < title.size()) {
            ++index;
        }
        plain += title[index];
    }
    return plain;
}

std::vector<std::string> MenuLines::of(const QMenuBar& bar) {
    std::vector<std::string> lines;
    for (const QAction* top : bar.actions()) {
        QStringList items;
        // A top action without a menu still gets its line, with nothing after the colon.
        if (const QMenu* menu = top->menu()) {
            for (const QAction* item : menu->actions()) {
                if (!item->isVisible()) {
                    continue;
                }
                items << (item->isSeparator() ? QStringLiteral("\u2014") : withoutMnemonic(item->text()));
            }
        }
        lines.push_back(
            (withoutMnemonic(top->text()) + QStringLiteral(": ") + items.join(QStringLiteral(" | ")))
                .toStdString());
    }
    return lines;
}

} // namespace velmorin
