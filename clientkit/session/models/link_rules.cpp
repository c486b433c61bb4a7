#include "clientkit/session/models/link_rules.hpp"

#include "clientkit/buddylist/buddy_name_rule.hpp"
#include "protocol/unicode/blanks.hpp"

#include <QFileInfo>
#include <QUrl>

namespace velmorin::LinkRules {

QUrl parsed(std::string_view text) {
    return QUrl(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
}

std::string firstPathItem(const QUrl& url) {
    return url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts).value(0).toStdString();
}

std::variant<std::string, Sentence> addName(std::string_view link) {
    const QUrl url = parsed(link);
    if (url.isLocalFile()) {
        return fileNotTaken(QFileInfo(url.toLocalFile()).fileName().toStdString());
    }
    if (!url.isValid() || url.scheme().compare(QLatin1String(ownScheme), Qt::CaseInsensitive) != 0 ||
        url.host().compare(u"add", Qt::CaseInsensitive) != 0) {
        return notTaken(link);
    }
    const std::string item = firstPathItem(url);
    switch (BuddyNameRule::judge(item)) {
    case BuddyNameRule::Verdict::addable:
        return unicode::trimmedBlanks(item);
    case BuddyNameRule::Verdict::empty:
        return refused("it names nobody to add.");
    case BuddyNameRule::Verdict::notAName:
        return refused(Sentence::outside(unicode::trimmedBlanks(item)) + " isn't a screen name.");
    }
    return refused("it names nobody to add.");
}

Sentence refused(const Sentence& why) {
    return "Velmorin can't open this link: " + why;
}

Sentence notTaken(std::string_view link) {
    return refused(Sentence::outside(link) + " isn't a link Velmorin takes.");
}

Sentence notSecure(std::string_view link) {
    return refused(Sentence::outside(link) + " isn't a secure (https) web page.");
}

Sentence fileNotTaken(std::string_view fileName) {
    return "Velmorin can't open " + Sentence::outside(fileName) + ": it isn't a sound pack or a skin.";
}

} // namespace velmorin::LinkRules
