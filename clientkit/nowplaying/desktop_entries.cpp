/*
 * Turns the text of ".desktop" files into entries and matches a running program against them.
 * refresh() walks the folders in order and gives each file's text to parse(), which collects the
 * keys of the main group in a table and builds the entry from that. find() searches the list
 * refresh() left behind, so it finds nothing before the first refresh(). The pointer it returns
 * leads into that list and must not be used after another refresh(), which may clear it.
 */
#include "clientkit/nowplaying/desktop_entries.hpp"

#include "clientkit/nowplaying/program_paths.hpp"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <map>
#include <set>

namespace velmorin {
namespace {

// The result is a view into the caller's text. The carriage return counts as blank, so files with
// CRLF line ends read the same.
std::string_view trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// "Audio;Music;" gives two items: what follows the last semicolon is empty, and empty items are
// dropped.
std::vector<std::string> splitList(std::string_view value) {
    std::vector<std::string> items;
    while (!value.empty()) {
        const auto semicolon = value.find(';');
        const auto item = trimmed(value.substr(0, semicolon));
        if (!item.empty()) {
            items.emplace_back(item);
        }
        // Without this break, npos + 1 would wrap to 0, nothing would be removed and the loop
        // would not end.
        if (semicolon == std::string_view::npos) {
            break;
        }
        value.remove_prefix(semicolon + 1);
    }
    return items;
}

// The program of an Exec line: its first word, unquoted, after any "env" and VAR=value words.
std::string programOf(std::string_view exec) {
    std::vector<std::string> words;
    std::string word;
    bool quoted = false;
    bool inWord = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        // Inside quotes a backslash takes the next character as it is, so an escaped quote does
        // not end the quoted part. Outside quotes it is an ordinary character.
        if (quoted && c == '\\' && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (c == '"') {
            quoted = !quoted;
            // An opening quote starts a word even if nothing follows in it, so "" counts as an
            // empty word.
            inWord = true;
        } else if (!quoted && (c == ' ' || c == '\t')) {
            if (inWord) {
                words.push_back(std::move(word));
                word.clear();
                inWord = false;
            }
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) {
        words.push_back(std::move(word));
    }
    for (const std::string& candidate : words) {
        // "env LANG=C player %U" gives "player". A word that starts with "/" is kept despite an
        // equals sign, since it is a path and not an assignment.
        if (candidate == "env" || candidate.ends_with("/env") ||
            (candidate.find('=') != std::string::npos && candidate.front() != '/')) {
            continue;
        }
        return candidate;
    }
    return {};
}

} // namespace

QStringList DesktopEntries::standardFolders() {
    return QStandardPaths::locateAll(QStandardPaths::GenericDataLocation, QStringLiteral("applications"),
                                     QStandardPaths::LocateDirectory);
}

DesktopEntries::DesktopEntries(QStringList folders) : folders_(std::move(folders)) {}

std::optional<DesktopEntry> DesktopEntries::parse(std::string_view text, std::string id,
                                                  std::string_view locale) {
    std::map<std::string, std::string, std::less<>> values;
    bool inMainGroup = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = trimmed(text.substr(0, end));
        // The last line may lack its line end; then all the remaining text is removed, which ends
        // the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (line.front() == '[') {
            // Other groups can have a Name and Exec of their own; their lines are skipped so that
            // they don't fill in keys the main group lacks.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inMainGroup || equals == std::string_view::npos) {
            continue;
        }
        // The first of repeated keys wins.
        values.emplace(std::string(trimmed(line.substr(0, equals))),
                       std::string(trimmed(line.substr(equals + 1))));
    }
    const auto value = [&](std::string_view key) -> std::optional<std::string> {
        auto it = values.find(key);
        return it == values.end() ? std::nullopt : std::optional(it->second);
    };
    // A missing Type compares unequal to the text, so it is refused like a wrong one.
    if (value("Type") != "Application" || !value("Name")) {
        return std::nullopt;
    }
    std::string name = *value("Name");
    // "de_CH.UTF-8" is cut to "de_CH", and the loop then tries "de_CH" and "de". Without an
    // underscore both tags are the same, which only repeats the lookup.
    const std::string full(locale.substr(0, locale.find('.')));
    for (const std::string& tag : {full, full.substr(0, full.find('_'))}) {
        if (auto localised = value("Name[" + tag + "]"); !tag.empty() && localised) {
            name = *localised;
            break;
        }
    }
    const auto tryExec = value("TryExec");
    return DesktopEntry{.id = std::move(id),
                        .name = std::move(name),
                        .program = tryExec ? *tryExec : programOf(value("Exec").value_or("")),
                        .categories = splitList(value("Categories").value_or("")),
                        .hidden = value("NoDisplay") == "true" || value("Hidden") == "true"};
}

void DesktopEntries::refresh() {
    std::vector<qint64> stamps;
    for (const QString& folder : folders_) {
        stamps.push_back(QFileInfo(folder).lastModified().toMSecsSinceEpoch());
    }
    // An empty list is read again even when the stamps match.
    if (stamps == stamps_ && !entries_.empty()) {
        return;
    }
    stamps_ = std::move(stamps);
    entries_.clear();
    std::set<std::string> seen;
    const std::string locale = QLocale().name().toStdString();
    for (const QString& folder : folders_) {
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QString relative = QDir(folder).relativeFilePath(path);
            // "tools/player.desktop" becomes "tools/player" here and "tools-player" as the id.
            relative.chop(static_cast<int>(std::string_view(".desktop").size()));
            std::string id = relative.replace(QLatin1Char('/'), QLatin1Char('-')).toStdString();
            // An earlier folder's entry hides a later one with the same id.
            if (!seen.insert(id).second) {
                continue;
            }
            // The id is already taken at this point, so a file that can't be opened or is no
            // application entry still hides its namesakes in later folders.
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                continue;
            }
            // Only the first 262,144 bytes are read, which bounds the memory a huge file can take;
            // keys beyond them are not seen.
            const QByteArray text = file.read(256 * 1024);
            if (auto entry = parse(std::string_view(text.constData(), static_cast<std::size_t>(text.size())),
                                   std::move(id), locale)) {
                entries_.push_back(std::move(*entry));
            }
        }
    }
}

// An absolute program path must equal the executable or the first argument and wins at once. A
// bare name is only remembered, the first match being kept, because a later entry may still match
// by path: for "/usr/bin/player", an entry with that path beats an earlier one that says "player".
const DesktopEntry* DesktopEntries::find(std::string_view executable, std::string_view argument0) const {
    const DesktopEntry* byName = nullptr;
    for (const DesktopEntry& entry : entries_) {
        if (entry.program.empty()) {
            continue;
        }
        if (entry.program.front() == '/') {
            if (entry.program == executable || entry.program == argument0) {
                return &entry;
            }
        } else if (byName == nullptr && (entry.program == ProgramPaths::baseName(executable) ||
                                         entry.program == ProgramPaths::baseName(argument0))) {
            byName = &entry;
        }
    }
    return byName;
}

} // namespace velmorin
