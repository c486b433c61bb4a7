// Cases for the pop-up placement check: a menu popped or run at a point, and a panel hung at a
// control's point of the screen, are found; a pop-up placed through PopupPlacement, a dialog run and a
// child moved within its window are not. Read, never built.
void contextMenu(QMenu* menu, QContextMenuEvent* event) {
    menu->popup(event->globalPos());
}

void nestedLoop(QMenu& menu, QContextMenuEvent* event) {
    menu.exec(event->globalPos());
}

void atThePointer(QMenu& menu) {
    menu.exec(QCursor::pos());
}

void hungBelow(QWidget* panel, QWidget* button) {
    const QPoint below = button->mapToGlobal(QPoint(0, button->height()));
    panel->move(below);
}

void placedOnTheScreen(QMenu& menu, QWidget& panel, QWidget& button) {
    PopupPlacement::popUp(menu, button);
    PopupPlacement::showAt(panel, button, PopupPlacement::Across::centred);
}

void notPopups(QDialog& dialog, QWidget& child) {
    dialog.exec();
    child.move(QPoint(4, 4));
}
