// Cases for outside_set_text.cmake, never compiled: outside text as it was sent given to a label, a
// button, a field or a prompt; and the ways that show it in its shape or keep it as sent.

void BuddyRow::show(const Buddy& buddy) {
    label->setText(OutsideText::sent(buddy.name));
    auto* emoji = new QLabel(OutsideText::sent(buddy.emoji), this);
    button->setText( OutsideText::sent(buddy.status));
}

void RenameSheet::fill(const GroupChat& chat, QInputDialog& prompt) {
    auto* name = new QLineEdit(OutsideText::sent(chat.name), this);
    prompt.setTextValue(OutsideText::sent(chat.topic));
    search->setPlaceholderText(OutsideText::sent(chat.title));
}

// Shown in its shape, prefilled, or kept as sent where nothing shows it.
void RoomSheet::fill(const RoomInfo& room) {
    PlainByDefault::setOutsideText(*label, OutsideText::sent(room.name), OutsideText::Shape::line);
    PrefilledField::prefill(*field, OutsideText::sent(room.topic));
    label->setText(OutsideText::cutLine(room.owner));
    sorted.insert(OutsideText::sent(room.motd), row);
    auto* item = new QTableWidgetItem(OutsideText::sent(room.name));
}
