// What the writer, the reader and the browser agree on: the settings, the folder and file names, the
// header of a day file and the logged form of a line. Nothing here touches the disk.
#include "clientkit/chatlogs/day_file_names.hpp"
#include "clientkit/chatlogs/line_breaks.hpp"
#include "clientkit/chatlogs/log_times.hpp"
#include "clientkit/platform/file_names.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/session_services.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QDir>
#include <QStandardPaths>

#include <algorithm>

namespace velmorin {
namespace {

constexpr std::size_t maxNameCharacters = 64;
using FileNames::fitted;

std::string trimmedWhiteSpace(std::string_view text) {
    std::u32string scalars = unicode::scalars(text);
    std::size_t begin = 0;
    std::size_t end = scalars.size();
    while (begin < end && unicode::isWhiteSpace(scalars[begin])) {
        ++begin;
    }
    while (end > begin && unicode::isWhiteSpace(scalars[end - 1])) {
        --end;
    }
    return unicode::fromScalars(std::u32string_view(scalars).substr(begin, end - begin));
}

// A character that would turn, hide or break the text around it: a control, a format character (the
// direction marks, embeddings and isolates among them), a line or paragraph separator. The joiners that
// shape letters and emoji, and the tags of a flag, belong to what they join and stay.
bool hidesOrTurns(char32_t scalar) {
    if (scalar == 0x200C || scalar == 0x200D || (scalar >= 0xE0020 && scalar <= 0xE007F)) {
        return false;
    }
    using unicode::GeneralCategory;
    switch (unicode::generalCategory(scalar)) {
    case GeneralCategory::Cc:
    case GeneralCategory::Cf:
    case GeneralCategory::Zl:
    case GeneralCategory::Zp:
        return true;
    default:
        return false;
    }
}

// The name made safe as this build does, or, `asEarlier`, as earlier builds did, keeping the characters
// above. They are replaced after the ends are trimmed: each stands as a character of its own (CR LF
// aside), so the name is cut where the earlier one was, and an earlier folder's name with them replaced
// is this build's.
enum class Build { current, earlier };
std::string safeAs(std::string_view name, Build build) {
    std::string text;
    text.reserve(name.size());
    for (const char c : name) {
        text += (c == '/' || c == ':' || c == '\\' || c == '\0') ? '-' : c;
    }
    text.erase(0,
               text.find_first_not_of('.') == std::string::npos ? text.size() : text.find_first_not_of('.'));
    text = trimmedWhiteSpace(text);
    if (text.empty()) {
        return "unnamed";
    }
    if (build == Build::current) {
        text = Transcripts::visibleName(text);
    }
    // Trimming after the dots can leave "." or "..": the one name check gives those a stand-in.
    return FileNames::entry(fitted(unicode::graphemePrefix(text, maxNameCharacters), FileNames::mostBytes));
}

std::string joined(std::string_view folder, std::initializer_list<std::string_view> parts) {
    std::string path(folder);
    for (const std::string_view part : parts) {
        if (path.empty() || path.back() != '/') {
            path += '/';
        }
        path += part;
    }
    return path;
}

} // namespace

std::string Transcripts::Keys::groupChatSeq(std::string_view me, std::string_view id) {
    // Per account: two of the member's accounts in one chat each log their own lines.
    return "transcripts.groupChatSeq." + unicode::lowercased(me) + "." + std::string(id);
}

bool Transcripts::includesTimestamps(const UserDefaults& defaults) {
    return defaults.flag(Keys::timestamps).value_or(true);
}

bool Transcripts::sealsLogs(const UserDefaults& defaults) {
    return defaults.string(Keys::format) == "encrypted";
}

bool Transcripts::showsRecent(const UserDefaults& defaults) {
    return defaults.flag(Keys::ims).value_or(false) && defaults.flag(Keys::showRecent).value_or(true);
}

std::string Transcripts::folder(const UserDefaults& defaults) {
    // The default is worked out only when none is set: it reads the desktop's folder settings.
    auto chosen = defaults.string(Keys::folder);
    return chosen ? std::move(*chosen) : defaultFolder();
}

std::string Transcripts::defaultFolder() {
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(QStringLiteral("Velmorin Logs"))
        .toStdString();
}

std::string Transcripts::safe(std::string_view name) {
    return safeAs(name, Build::current);
}

std::vector<std::string> Transcripts::safeSpellings(std::string_view name) {
    std::vector<std::string> spellings{safeAs(name, Build::current)};
    if (std::string earlier = safeAs(name, Build::earlier); earlier != spellings.front()) {
        spellings.push_back(std::move(earlier));
    }
    return spellings;
}

std::string Transcripts::visibleName(std::string_view folderName) {
    std::u32string scalars = unicode::scalars(folderName);
    if (std::none_of(scalars.begin(), scalars.end(), hidesOrTurns)) {
        return std::string(folderName);
    }
    std::replace_if(scalars.begin(), scalars.end(), hidesOrTurns, U'-');
    return unicode::fromScalars(scalars);
}

std::string Transcripts::groupChatFolder(std::string_view id, std::string_view name) {
    // A well-formed id keeps its folder; one that could leave the folder or break a name is made safe.
    const std::string safeID = safe(id);
    const std::string shownID = safeID == id ? std::string(id) : safeID;
    if (name.empty()) {
        return shownID;
    }
    const std::string suffix = " [" + shownID + "]";
    const std::size_t room = suffix.size() < FileNames::mostBytes ? FileNames::mostBytes - suffix.size() : 0;
    return FileNames::entry(fitted(safe(name), room) + suffix);
}

std::string Transcripts::fileURL(const Conversation& conversation, Date on, std::string_view folder) {
    const std::string dayFile = LogTimes::day(on) + ".txt";
    return std::visit(
        [&](const auto& where) -> std::string {
            using Where = std::decay_t<decltype(where)>;
            if constexpr (std::is_same_v<Where, IM>) {
                return joined(folder, {safe(where.me), safe(where.buddy),
                                       DayFileNames::stem(on, where.number) + ".txt"});
            } else if constexpr (std::is_same_v<Where, Room>) {
                return joined(folder, {safe(where.me), "Rooms", safe(where.room), dayFile});
            } else {
                return joined(folder,
                              {safe(where.me), "Group Chats", FileNames::entry(where.folder), dayFile});
            }
        },
        conversation);
}

std::string Transcripts::header(const Conversation& conversation, Date on) {
    return header(conversation, LogTimes::fullDate(on));
}

std::string Transcripts::header(const Conversation& conversation, std::string_view fullDate) {
    using LineBreaks::inHeader;
    const std::string date(fullDate);
    return std::visit(
        [&](const auto& where) -> std::string {
            using Where = std::decay_t<decltype(where)>;
            if constexpr (std::is_same_v<Where, IM>) {
                return "Velmorin: " + inHeader(where.me) + " and " + inHeader(where.buddy) + ", " + date;
            } else if constexpr (std::is_same_v<Where, Room>) {
                return "Velmorin: " + inHeader(where.room) + " (as " + inHeader(where.me) + "), " + date;
            } else {
                return "Velmorin group chat: " + inHeader(where.title) + " (as " + inHeader(where.me) +
                       "), " + date;
            }
        },
        conversation);
}

std::string Transcripts::format(const ChatLine& line, bool timestamps) {
    // A break is kept as it was sent, so the line reads back as the one shown.
    using LineBreaks::marked;
    std::string out = timestamps ? "[" + LogTimes::clock(line.time) + "] " : std::string();
    const std::string from = marked(utf8Of(line.from));
    const std::string text = marked(utf8Of(line.text));
    switch (line.kind) {
    case ChatLine::Kind::message:
        if (utf8Of(line.text).starts_with("/me ") && unicode::graphemeCount(utf8Of(line.text)) > 4) {
            out += "* " + from + " " + marked(std::string_view(utf8Of(line.text)).substr(4));
        } else {
            out += from + ": " + text;
        }
        if (line.arrivedOffline) {
            out += "  (sent while you were offline)";
        }
        break;
    case ChatLine::Kind::system:
        out += "*** " + text;
        break;
    case ChatLine::Kind::autoResponse:
        out += from + " (auto-response): " + text;
        break;
    case ChatLine::Kind::warning:
        out += std::string(warningLead) + text;
        break;
    case ChatLine::Kind::buzz:
        out += line.text == "BUZZ!!!" ? "*** " + from + ": BUZZ!!!" : "*** " + text;
        break;
    }
    return out;
}

} // namespace velmorin
