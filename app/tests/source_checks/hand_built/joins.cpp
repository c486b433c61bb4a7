// Cases for hand_built_sentences.cmake, never compiled: outside text joined to the app's words by hand
// in each way the check follows it, and joins that are not sentences.

// A parameter named like a record's text field, converted.
QString typingLine(const std::string& name) { return qs(name) + QStringLiteral(" is typing\u2026"); }

// A name bound to a record's text, then moved on to another.
void showTopic(const RoomInfo& room) {
    const QString shown = qs(room.topic);
    topic_ = std::move(shown);
    label_->setText(QStringLiteral("About the room: ") + topic_);
}

// What OutsideText or PlainText showed on its own is outside text.
std::string warnTitle(const std::string& who) { return "Warn " + OutsideText::line(who) + "?"; }
QString blockItem(const std::string& who) { return QStringLiteral("Block ") + PlainText::command(who); }

// Words the code made are the app's own: a record's text joined into them is still joined by hand.
Sentence renameTitle(const RoomInfo& room) { return Sentence::words("Rename " + room.name); }

// Written as a sentence, the record's text a piece of its own.
Sentence leaveTitle(const RoomInfo& room) { return "Leave " + Sentence::outside(room.name) + "?"; }
Sentence deleteTitle(const RoomInfo& room) { return Sentence::of("Delete %1?", {room.name}); }

// Not sentences: a key, a model's getter, the app's own markup.
std::string roomKey(const std::string& name) { return "rooms/" + name; }
QString siteLink(const DedeSite& site) { return QStringLiteral("Get a screen name at ") + site->host(); }
QString linked(const std::string& name) { return "<a href='#'>" + qs(name) + "</a>"; }
