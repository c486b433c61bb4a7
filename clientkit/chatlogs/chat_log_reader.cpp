#include "clientkit/chatlogs/chat_log_reader.hpp"

#include "clientkit/chatlogs/day_file_lines.hpp"
#include "clientkit/chatlogs/day_file_names.hpp"
#include "clientkit/chatlogs/line_breaks.hpp"
#include "clientkit/chatlogs/log_folders.hpp"
#include "clientkit/chatlogs/log_times.hpp"
#include "clientkit/chatlogs/sealed_logs.hpp"
#include "clientkit/chatlogs/system_line_shapes.hpp"
#include "clientkit/session/session_services.hpp"
#include "protocol/records/encryption/e2e_limits.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QString>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <map>
#include <numeric>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velmorin {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view offlineSuffix = "  (sent while you were offline)";
constexpr std::size_t stampLength = 11;

// The text of a day file's lines from byte `from` on, each ended by LF; lines far too long are left out.
// A plain line that isn't UTF-8 has its bad bytes replaced; a sealed one is kept as it is, to fail alone.
std::optional<std::string> linesOf(const std::string& path, uint64_t from, bool repair) {
    std::string text;
    const auto read = DayFileLines::each(path, from, [&](std::string_view line, uint64_t) {
        if (repair && !unicode::isValidUtf8(line)) {
            text += QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())).toStdString();
        } else {
            text += line;
        }
        text += '\n';
        return true;
    });
    if (!read) {
        return std::nullopt;
    }
    return text;
}

bool sealed(const std::string& path) {
    return fs::path(path).extension().string() == "." + std::string(SealedLogs::fileExtension);
}

// The names in a folder that don't begin with a dot, in the listing's order; none when it can't be listed.
// A link is passed over: nothing is read through one, in or out of the log folder.
std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> found;
    std::error_code error;
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        std::string name = entry->path().filename().string();
        std::error_code kind;
        if (!name.starts_with('.') && !entry->is_symlink(kind)) {
            found.push_back(std::move(name));
        }
    }
    return found;
}

// The sender at the start of `rest` before `marker`: the member's or the buddy's name in any case, or
// another name of at most `longestOther` characters. The two names are matched as the writer wrote them.
std::optional<std::string_view> speaker(std::string_view rest, std::string_view me, std::string_view buddy,
                                        std::string_view marker, std::size_t longestOther) {
    for (const std::string_view sent : {me, buddy}) {
        const std::string name = LineBreaks::marked(sent);
        const std::string prefix = unicode::graphemePrefix(rest, unicode::graphemeCount(name));
        if (!name.empty() && std::string_view(rest).substr(prefix.size()).starts_with(marker) &&
            unicode::lowercased(prefix) == unicode::lowercased(name)) {
            return rest.substr(0, prefix.size());
        }
    }
    const std::size_t at = rest.find(marker);
    if (at != std::string_view::npos && at > 0 &&
        unicode::graphemeCount(rest.substr(0, at)) <= longestOther) {
        return rest.substr(0, at);
    }
    return std::nullopt;
}

int64_t wholeSeconds(Date time) {
    return std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
}

ChatLine readLine(std::string from, std::string text, ChatLine::Kind kind, Date time) {
    ChatLine line = ChatLine::make({.from = LineBreaks::uncontinued(from),
                                    .text = LineBreaks::uncontinued(text),
                                    .kind = kind,
                                    .time = time});
    line.fromLog = true;
    return line;
}

// A log line's time (its stamp on the file's day, else the start of that day) and what follows the stamp.
struct Stamped {
    Date time;
    std::string_view rest;
};

Stamped stampedLine(std::string_view line, Date day) {
    if (const auto stamp = LogTimes::stampOf(line)) {
        if (const auto moment = LogTimes::at(day, (*stamp)[0], (*stamp)[1], (*stamp)[2])) {
            return {*moment, line.substr(stampLength)};
        }
    }
    return {day, line};
}

// What a log line says after its stamp, in its parts as written.
ChatLogReader::Parts partsAfterStamp(std::string_view rest, std::string_view me, std::string_view buddy,
                                     std::size_t longestOther) {
    using Kind = ChatLine::Kind;
    // Read back as the warning it was, so that one shown live is not shown again from the log.
    if (rest.starts_with(Transcripts::warningLead)) {
        return {.lead = rest.substr(0, Transcripts::warningLead.size()),
                .text = rest.substr(Transcripts::warningLead.size()),
                .kind = Kind::warning,
                .outside = SystemLineShapes::outsidePieces(rest.substr(Transcripts::warningLead.size()))};
    }
    if (rest.starts_with("*** ")) {
        return {.lead = rest.substr(0, 4),
                .text = rest.substr(4),
                .kind = Kind::system,
                .outside = SystemLineShapes::outsidePieces(rest.substr(4))};
    }
    if (const std::size_t space = rest.find(' ', 2);
        rest.starts_with("* ") && space != std::string_view::npos) {
        return {.lead = rest.substr(0, 2),
                .sender = rest.substr(2, space - 2),
                .between = rest.substr(space, 1),
                .text = rest.substr(space + 1),
                .kind = Kind::message};
    }
    for (const auto& [marker, kind] : {std::pair{std::string_view(" (auto-response): "), Kind::autoResponse},
                                       std::pair{std::string_view(": "), Kind::message}}) {
        if (const auto sender = speaker(rest, me, buddy, marker, longestOther)) {
            return {.sender = *sender,
                    .between = rest.substr(sender->size(), marker.size()),
                    .text = rest.substr(sender->size() + marker.size()),
                    .kind = kind};
        }
    }
    return {.text = rest, .kind = Kind::system};
}

// The chat line that a log line says after its stamp.
ChatLine lineOf(std::string_view rest, Date time, std::string_view me, std::string_view buddy) {
    const ChatLogReader::Parts parts = partsAfterStamp(rest, me, buddy, ChatLogReader::longestOtherSender);
    std::string_view said = parts.text;
    if (parts.kind == ChatLine::Kind::message && parts.lead.empty() && said.ends_with(offlineSuffix)) {
        said.remove_suffix(offlineSuffix.size());
    }
    ChatLine line = readLine(std::string(parts.sender),
                             (parts.lead == "* " ? "/me " : "") + std::string(said), parts.kind, time);
    // A line the client wrote names its outside pieces again, as it did when it was made, so that a name
    // read back is cut and isolated from the client's words as it was live. They are found again in the
    // text as read: a break in a name no longer continued, the logged text's pieces stand elsewhere.
    if (!parts.outside.empty()) {
        line.outside = SystemLineShapes::outsidePieces(utf8Of(line.text));
    }
    return line;
}

} // namespace

ChatLogReader::Parts ChatLogReader::parts(std::string_view line, std::string_view me, std::string_view buddy,
                                          std::size_t longestOther) {
    const std::size_t stamp = LogTimes::stampOf(line) ? stampLength : 0;
    Parts parts = partsAfterStamp(line.substr(stamp), me, buddy, longestOther);
    parts.stamp = line.substr(0, stamp);
    return parts;
}

std::optional<std::string> ChatLogReader::read(const std::string& path) {
    const bool isSealed = sealed(path);
    std::optional<std::string> text = linesOf(path, 0, false);
    if (!text || (!isSealed && !unicode::isValidUtf8(*text))) {
        return std::nullopt;
    }
    if (!isSealed) {
        return text;
    }
    return SealedLogs::read(*text, SealedLogs::key(false));
}

std::optional<std::string>
ChatLogReader::parsable(const std::string& path, const std::optional<crypto::AesGcmKey>& key, uint64_t from) {
    // Read from the middle, the lines have no header: the marker stands in for it.
    const std::string header = from > 0 ? std::string(SealedLogs::marker) + "\n" : std::string();
    const bool isSealed = sealed(path);
    std::optional<std::string> text = linesOf(path, from, !isSealed);
    if (!text) {
        return std::nullopt;
    }
    if (!isSealed) {
        return header + *text;
    }
    const auto boxes =
        SealedLogs::boxes(from > 0 ? std::string(SealedLogs::marker) + "\n" + *text : *text, key);
    if (!boxes) {
        return std::nullopt;
    }
    std::string out = header;
    for (std::size_t i = 0; i < boxes->size(); ++i) {
        // The marker stands in for a header that doesn't open: it is never read as a chat line.
        const auto& line = (*boxes)[i];
        out += line ? *line : (i == 0 && from == 0 ? std::string(SealedLogs::marker) : std::string());
        out += '\n';
    }
    return out;
}

std::string ChatLogReader::header(std::string_view firstLine) {
    return LineBreaks::headerRead(firstLine);
}

std::vector<ChatLine> ChatLogReader::parse(std::string_view text, Date day, std::string_view me,
                                           std::string_view buddy) {
    const std::vector<std::string> lines = LineBreaks::lines(text);
    std::vector<ChatLine> out;
    if (lines.size() < 2) {
        return out;
    }
    out.reserve(lines.size() - 1);
    for (std::size_t i = 1; i < lines.size(); ++i) {
        const Stamped stamped = stampedLine(lines[i], day);
        out.push_back(lineOf(stamped.rest, stamped.time, me, buddy));
    }
    return out;
}

namespace {

// The end of each file of a day read from its end on, at least this much of it.
constexpr uint64_t tailBytes = 64 * 1024;

// The lines of a day's files (plain, then sealed; those of no account unless the conversation's account
// has a number and isn't the name's own, then those of its number: at most four, each found by its
// name), each file read from where its last
// `wanted` lines and `tailBytes` begin. A file read from its middle leaves out lines written before the
// first one read, so by their stamps, which follow the clock as lines are written, no later than it:
// lines read of that second or earlier may have company that wasn't read, and only those of later
// seconds are sure.
struct DayLines {
    std::vector<std::string> lines;
    std::optional<int64_t> unsureThrough;
};

DayLines dayLines(const std::vector<fs::path>& dirs, Date day, std::optional<int64_t> number, bool olderLogs,
                  std::size_t wanted, std::optional<std::optional<crypto::AesGcmKey>>& key) {
    DayLines read;
    std::vector<std::optional<int64_t>> accounts;
    if (!number || olderLogs) {
        accounts.emplace_back();
    }
    if (number) {
        accounts.push_back(number);
    }
    std::vector<std::string> paths;
    for (const fs::path& dir : dirs) {
        for (const std::optional<int64_t>& with : accounts) {
            const std::string stem = DayFileNames::stem(day, with);
            paths.push_back((dir / fs::path(stem + ".txt")).string());
            paths.push_back((dir / fs::path(stem + "." + std::string(SealedLogs::fileExtension))).string());
        }
    }
    for (const std::string& path : paths) {
        const std::optional<uint64_t> from = DayFileLines::tailStart(path, wanted, tailBytes);
        if (!from) {
            continue;
        }
        if (sealed(path) && !key) {
            key = SealedLogs::key(false);
        }
        const auto text = ChatLogReader::parsable(path, key.value_or(std::nullopt), *from);
        if (!text) {
            continue;
        }
        std::vector<std::string> fileLines = LineBreaks::lines(*text);
        // The first line is the file's header, or the stand-in for it.
        if (fileLines.size() < 2) {
            continue;
        }
        if (*from > 0) {
            const int64_t first = wholeSeconds(stampedLine(fileLines[1], day).time);
            read.unsureThrough = std::max(read.unsureThrough.value_or(first), first);
        }
        read.lines.insert(read.lines.end(), std::make_move_iterator(fileLines.begin() + 1),
                          std::make_move_iterator(fileLines.end()));
    }
    return read;
}

} // namespace

std::vector<ChatLine> ChatLogReader::recent(const std::string& folder, std::string_view me,
                                            std::string_view buddy, int64_t limit, int64_t days, Date now,
                                            LogFolders* folders, const std::vector<Date>& alsoOn,
                                            std::optional<int64_t> number, bool olderLogs) {
    if (limit <= 0 || (days <= 0 && alsoOn.empty())) {
        return {};
    }
    // The buddy's folder as this build names it, and as earlier builds did where that differs.
    LogFolders once;
    std::vector<fs::path> dirs;
    for (const std::string& mySpelling : Transcripts::safeSpellings(me)) {
        const fs::path mine = fs::path(folder) / fs::path(mySpelling);
        for (const std::string& spelling : Transcripts::safeSpellings(buddy)) {
            const std::optional<std::string> found =
                (folders != nullptr ? *folders : once).find(mine, spelling);
            if (found && std::find(dirs.begin(), dirs.end(), mine / fs::path(*found)) == dirs.end()) {
                dirs.push_back(mine / fs::path(*found));
            }
        }
    }
    if (dirs.empty()) {
        return {};
    }
    const auto most = static_cast<std::size_t>(limit);
    // Only the newest lines are read, the newest day first, each file from its end: a day of any size
    // costs what its last lines cost. The sure lines read are put in time order and made into chat
    // lines; when fewer than enough are left once replaced placeholders and repeats are dropped, twice as
    // many are read. Those two rules only compare lines of one second, and a second is taken only
    // whole, so they drop here just what they would drop among all the lines.
    std::optional<std::optional<crypto::AesGcmKey>> key;
    std::vector<ChatLine> taken;
    std::vector<ChatLine> kept;
    // The days to read, the newest first, each once.
    std::vector<Date> readDays = alsoOn;
    for (int64_t k = 0; k < days; ++k) {
        if (const auto day = LogTimes::daysBefore(now, static_cast<int>(k))) {
            readDays.push_back(*day);
        }
    }
    std::sort(readDays.begin(), readDays.end(), std::greater<>());
    readDays.erase(std::unique(readDays.begin(), readDays.end()), readDays.end());
    for (auto day = readDays.begin(); day != readDays.end() && kept.size() < most; ++day) {
        for (std::size_t wanted = std::max<std::size_t>(2 * most, 32);; wanted *= 2) {
            const DayLines read = dayLines(dirs, *day, number, olderLogs, wanted, key);
            std::vector<Stamped> stamped;
            stamped.reserve(read.lines.size());
            for (const std::string& line : read.lines) {
                stamped.push_back(stampedLine(line, *day));
            }
            std::vector<std::size_t> order(read.lines.size());
            std::iota(order.begin(), order.end(), std::size_t{0});
            std::stable_sort(order.begin(), order.end(),
                             [&](std::size_t a, std::size_t b) { return stamped[a].time < stamped[b].time; });
            std::size_t begin = 0;
            while (read.unsureThrough && begin < order.size() &&
                   wholeSeconds(stamped[order[begin]].time) <= *read.unsureThrough) {
                ++begin;
            }
            std::vector<ChatLine> made;
            made.reserve(order.size() - begin + taken.size());
            for (std::size_t at = begin; at < order.size(); ++at) {
                const Stamped& line = stamped[order[at]];
                made.push_back(lineOf(line.rest, line.time, me, buddy));
            }
            made.insert(made.end(), taken.begin(), taken.end());
            std::vector<ChatLine> left = withoutRepeats(withoutReplacedPlaceholders(made));
            if (left.size() >= most || !read.unsureThrough) {
                taken = std::move(made);
                kept = std::move(left);
                break;
            }
        }
    }
    if (kept.size() > most) {
        kept.erase(kept.begin(), kept.end() - static_cast<std::ptrdiff_t>(most));
    }
    return kept;
}

std::vector<ChatLine> ChatLogReader::withoutReplacedPlaceholders(std::vector<ChatLine> lines) {
    const std::string_view placeholder = E2ELimits::placeholder;
    std::set<std::pair<std::string, int64_t>> real;
    for (const ChatLine& line : lines) {
        if (line.kind == ChatLine::Kind::message && line.text != placeholder) {
            real.emplace(unicode::lowercased(utf8Of(line.from)), wholeSeconds(line.time));
        }
    }
    std::erase_if(lines, [&](const ChatLine& line) {
        return line.kind == ChatLine::Kind::message && !line.encrypted && !line.serverID &&
               line.text == placeholder &&
               real.contains({unicode::lowercased(utf8Of(line.from)), wholeSeconds(line.time)});
    });
    return lines;
}

std::vector<ChatLine> ChatLogReader::withoutRepeats(std::vector<ChatLine> lines) {
    std::set<std::tuple<std::string, int64_t, std::string>> seen;
    std::erase_if(lines, [&](const ChatLine& line) {
        return line.kind == ChatLine::Kind::message &&
               !seen.emplace(unicode::lowercased(utf8Of(line.from)), wholeSeconds(line.time),
                             utf8Of(line.text))
                    .second;
    });
    return lines;
}

std::vector<ChatLogReader::Conversation> ChatLogReader::conversations(const std::string& folder) {
    std::vector<Conversation> found;
    // By the account and title lower-cased, as this build names their folders: the place of each
    // conversation in `found`. A folder an earlier build named with a control or direction character
    // in it is the same conversation as the one this build writes.
    const auto keyOf = [](const std::string& name) {
        return unicode::lowercased(Transcripts::visibleName(name));
    };
    std::map<std::pair<std::string, std::string>, std::size_t> byName;
    const auto add = [&](const std::string& account, std::string title, fs::path in) {
        auto [place, added] = byName.try_emplace({keyOf(account), keyOf(title)}, found.size());
        if (added) {
            found.push_back({account, std::move(title), in.string(), {}});
        } else {
            found[place->second].alsoIn.push_back(in.string());
        }
    };
    // An account's folders in other cases are shown under the first one's name.
    std::map<std::string, std::string> accounts;
    const fs::path root = fs::path(folder);
    for (const std::string& listed : names(root)) {
        const fs::path accountFolder = root / fs::path(listed);
        const std::string& account = accounts.try_emplace(keyOf(listed), listed).first->second;
        for (const std::string& name : names(accountFolder)) {
            if (name == "Rooms" || name == "Group Chats") {
                const std::string kind = name == "Rooms" ? "Room" : "Group";
                for (const std::string& inner : names(accountFolder / name)) {
                    add(account, kind + ": " + inner, accountFolder / name / fs::path(inner));
                }
            } else {
                add(account, name, accountFolder / fs::path(name));
            }
        }
    }
    return found;
}

std::vector<std::string> ChatLogReader::dayFiles(const std::string& folder) {
    std::vector<std::string> found;
    const int at = DayFileLines::openFolder(folder);
    if (at < 0) {
        return found;
    }
    const std::string sealed = "." + std::string(SealedLogs::fileExtension);
    // A name that is all extension (".txt") has none.
    const auto endsIn = [](std::string_view name, std::string_view extension) {
        return name.size() > extension.size() && name.ends_with(extension);
    };
    for (DayFileLines::Entry& entry : DayFileLines::entries(at)) {
        if (entry.regular && (endsIn(entry.name, ".txt") || endsIn(entry.name, sealed))) {
            found.push_back(std::move(entry.name));
        }
    }
    ::close(at);
    return found;
}

ChatLogReader::DayPage ChatLogReader::dayPage(const std::string& path, std::size_t wanted) {
    const bool isSealed = sealed(path);
    DayPage page;
    std::optional<crypto::AesGcmKey> key;
    std::size_t lines = 0;
    std::size_t bytes = 0;
    std::size_t at = 0;
    bool first = true;
    bool anyOpened = false;
    bool headerOpens = false;
    std::vector<std::string> boxes;
    const auto read = DayFileLines::each(path, 0, [&](std::string_view line, uint64_t) {
        if (isSealed) {
            // Empty lines are nothing; the first line must be the marker, or nothing of the file is opened.
            if (line.empty()) {
                return true;
            }
            if (first) {
                first = false;
                if (line != SealedLogs::marker || !(key = SealedLogs::key(false))) {
                    return false;
                }
                page.state = DayPage::State::shown;
                return true;
            }
            if (lines == 0 && at == 0 && bytes == 0) {
                headerOpens = SealedLogs::open(line, *key).has_value();
            }
        }
        if (lines > 0 && (lines >= pageLines || bytes + line.size() > pageBytes)) {
            ++at;
            lines = 0;
            bytes = 0;
        }
        ++lines;
        bytes += line.size() + 1;
        if (at == wanted) {
            if (isSealed) {
                boxes.emplace_back(line);
            } else if (unicode::isValidUtf8(line)) {
                page.lines.emplace_back(line);
            } else {
                page.lines.emplace_back(
                    QString::fromUtf8(line.data(), static_cast<qsizetype>(line.size())).toStdString());
            }
        }
        return true;
    });
    if (!read || (isSealed && page.state != DayPage::State::shown)) {
        page.state = DayPage::State::unreadable;
        return page;
    }
    page.state = DayPage::State::shown;
    page.skipped = read->skipped;
    page.pages = lines > 0 ? at + 1 : 0;
    if (wanted > at || lines == 0) {
        // Past the last page: the last one is shown instead.
        return wanted > 0 && lines > 0 ? dayPage(path, at) : page;
    }
    page.page = wanted;
    for (const std::string& box : boxes) {
        auto opened = SealedLogs::open(box, *key);
        anyOpened = anyOpened || opened.has_value();
        page.unopened += opened ? 0 : 1;
        page.lines.push_back(std::move(opened));
    }
    if (isSealed && !boxes.empty() && !anyOpened && !headerOpens) {
        page.state = DayPage::State::otherKey;
        page.lines.clear();
        page.unopened = 0;
    }
    return page;
}

ChatLogReader::DayPage ChatLogReader::dayPage(const std::vector<std::string>& paths, std::size_t wanted) {
    if (paths.size() == 1) {
        return dayPage(paths.front(), wanted);
    }
    std::optional<DayPage> shown;
    std::size_t before = 0;
    std::size_t skipped = 0;
    for (std::size_t file = 0; file < paths.size(); ++file) {
        // The files before the wanted page and after it are read for their count of pages alone.
        const bool mayHold = !shown && wanted >= before;
        DayPage page = dayPage(paths[file], mayHold ? wanted - before : 0);
        const std::size_t pages = std::max<std::size_t>(page.pages, 1);
        if (mayHold && wanted < before + pages) {
            page.file = file;
            page.page += before;
            shown = std::move(page);
        } else {
            skipped += page.skipped;
        }
        before += pages;
    }
    if (!shown) {
        // Past the last page: the last one is shown instead.
        return paths.empty() ? DayPage{} : dayPage(paths, before - 1);
    }
    shown->pages = before;
    shown->skipped += skipped;
    return *shown;
}

} // namespace velmorin
