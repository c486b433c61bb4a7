// Cases for outside_set_text.cmake, never compiled: a record's text put whole in a label, converted
// in place or carried by a name, reached through a member that holds a record, or opening a field the
// member edits; and what may take it as it is.

void BuddyRow::show(const Buddy& buddy) {
    auto* label = new QLabel;
    label->setText(qs(buddy.name));
}

void TopicBanner::setTopic(const std::string& topic) {
    auto* line = new QLabel;
    line->setText(qs(topic));
}

// A record's text through the record a struct of the app's holds (slots.hpp).
void PropRow::show(const PropSlot& slot) {
    auto* label = new QLabel;
    label->setText(QString::fromStdString(slot.prop.emoji));
}

// A field the member edits, opened with a record's text in each way a field takes it.
void RenameSheet::fill(const GroupChat& chat, QInputDialog& prompt, const BuddyGroup& group) {
    auto* name = new QLineEdit(qs(chat.name), this);
    prompt.setTextValue(qs(group.name));
}

// A field prefilled through the one way that keeps its direction, what OutsideText showed, and a
// QString the app made.
void RoomSheet::fill(const RoomInfo& room, const PhraseRules::Hint& hint) {
    auto* field = new QLineEdit;
    field->setText(qs(room.name));
    PrefilledField::prefill(*field, qs(room.topic));
    auto* shown = new QLabel;
    shown->setText(OutsideText::cutLine(qs(room.name)));
    shown->setText(hint.text);
}

// A label or a button a helper makes, known by the helper's return type.
QPushButton* AdminLook::linkOf(const QString& words);
void MemberCard::show(const Member& member) {
    auto* link = AdminLook::linkOf(QString());
    link->setText(qs(member.name));
}
