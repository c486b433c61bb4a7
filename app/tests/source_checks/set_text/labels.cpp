// Cases for outside_set_text.cmake, never compiled: a record's text put whole in a label, converted
// in place or carried by a name, and what may take it as it is.

void BuddyRow::show(const Buddy& buddy) {
    auto* label = new QLabel;
    label->setText(qs(buddy.name));
}

void TopicBanner::setTopic(const std::string& topic) {
    auto* line = new QLabel;
    line->setText(qs(topic));
}

// A text field the member edits, what OutsideText showed, and a QString the app made.
void RoomSheet::fill(const RoomInfo& room, const PhraseRules::Hint& hint) {
    auto* field = new QLineEdit;
    field->setText(qs(room.name));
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
