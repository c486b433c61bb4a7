// Cases for the text conversions check: Qt's own conversions of UTF-8, which take a record's
// OutsideWords as a plain std::string, are found; qs(), a shape and a Latin-1 literal are not. Read,
// never built.
void converted(QLabel* label, const Buddy& buddy) { label->setText(QString::fromStdString(buddy.name)); }
void bytes(QLabel* label, const Buddy& buddy) { label->setText(QString::fromUtf8(buddy.name.data(), 3)); }
void viewed(QLabel* label, const Buddy& buddy) { label->setText(QUtf8StringView(buddy.name).toString()); }
void latin(QLabel* label, const Buddy& buddy) { label->setText(QString::fromLatin1(buddy.name.c_str())); }
void throughTheOnePlace(QLabel* label, const Buddy& buddy) {
    label->setText(qs(ownWords));
    label->setText(OutsideText::line(buddy.name));
    label->setObjectName(QString::fromLatin1(objectName));
}
