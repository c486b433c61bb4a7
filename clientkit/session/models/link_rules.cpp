/*
 * Turns a link's text into either a screen name to add or a sentence saying why not. The text is
 * parsed strictly, then addName checks it for a local file, the client's own scheme and form, a
 * name, and the name's characters, in that order. The first check that fails picks the sentence,
 * and nothing is kept between calls.
 */
#include "clientkit/session/models/link_rules.hpp"

#include "protocol/unicode/blanks.hpp"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>

namespace velmorin::LinkRules {

QUrl parsed(std::string_view text) {
    return QUrl(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())), QUrl::StrictMode);
}

std::string firstPathItem(const QUrl& url) {
    return url.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts).value(0).toStdString();
}

bool isAddName(std::string_view name) {
    return !name.empty() && name.size() <= longestAddName &&
           std::all_of(name.begin(), name.end(), [](char c) {
               // Every byte of a non-ASCII UTF-8 character falls outside these ranges, so "anné"
               // fails, and the byte count checked above is also the character count of a name
               // that passes.
               return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
           });
}

std::variant<std::string, Sentence> addName(std::string_view link) {
    const QUrl url = parsed(link);
    // Asked before the scheme check, which would refuse a file too, but with the whole link quoted
    // instead of the file's name.
    if (url.isLocalFile()) {
        return fileNotTaken(QFileInfo(url.toLocalFile()).fileName().toStdString());
    }
    if (!url.isValid() || url.scheme().compare(QLatin1String(ownScheme), Qt::CaseInsensitive) != 0 ||
        url.host().compare(u"add", Qt::CaseInsensitive) != 0) {
        return notTaken(link);
    }
    std::string name = unicode::trimmedBlanks(firstPathItem(url));
    if (name.empty()) {
        return refused("it names nobody to add.");
    }
    if (!isAddName(name)) {
        return refused(Sentence::outside(name) + " isn't a screen name.");
    }
    return name;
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
