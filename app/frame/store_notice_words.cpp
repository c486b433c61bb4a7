/*
 * Puts the notices into English sentences for display. The list is built in a fixed order, files
 * set aside, then trouble saving, then trouble logging, with an entry only for a kind that has
 * something to tell. The saving and logging texts share one helper for the cause, which ends with
 * its own full stop, so whatever is added after it begins with a space.
 */
#include "app/frame/store_notice_words.hpp"

#include <QLocale>

namespace velmorin::StoreNoticeWords {
namespace {

// Why, after "…: ", as the member reads it; the system's own words for anything else.
Sentence because(WriteProblem problem, const std::string& reason, std::string_view after) {
    Sentence why;
    switch (problem) {
    case WriteProblem::diskFull:
        why = "the disk is full.";
        break;
    case WriteProblem::folderUnwritable:
        why = "the folder can't be written.";
        break;
    case WriteProblem::other:
        // Only this case shows the reason given; the full stop is added here, as the fixed causes
        // carry theirs.
        why = Sentence::of("%1.", {reason});
        break;
    }
    return why + Sentence::words(after);
}

} // namespace

Sentence saving(const StoreNotices::Saving& saving) {
    Sentence text;
    text += "Changes can't be saved: ";
    text += because(saving.problem, saving.reason, " What was saved before is kept as it was.");
    return text;
}

// While behind, the parts are cause, loss, outlook: a full disk with lost at 3 and journalToo
// false gives "Chat logs are behind: the disk is full. 3 lines that waited for room couldn't be
// kept. The lines wait, and are written once there is room."
Sentence logging(const StoreNotices::Logging& logging) {
    // The app's own count, in the member's way of writing numbers.
    const auto lost = [&](Sentence& text) {
        text += Sentence::words(QLocale().toString(static_cast<qulonglong>(logging.lost)).toStdString());
        text += Sentence::words(logging.lost == 1 ? " line that waited for room couldn't be kept."
                                                  : " lines that waited for room couldn't be kept.");
    };
    Sentence text;
    if (!logging.behind) {
        text += "Chat logs are written again, but ";
        lost(text);
        return text;
    }
    text += "Chat logs are behind: ";
    text += because(logging.problem, logging.reason, "");
    if (logging.lost > 0) {
        text += " ";
        lost(text);
    }
    text += Sentence::words(logging.journalToo
                                ? " Lines shown now may be lost if Velmorin quits before there is room."
                                : " The lines wait, and are written once there is room.");
    return text;
}

Sentence setAside(const StoreNotices::SetAside& file) {
    if (file.keptAs) {
        return Sentence::of("Your settings couldn't be read, so Velmorin started with empty settings. "
                            "The file was set aside as %1.",
                            {*file.keptAs});
    }
    return Sentence::of(
        "Your settings couldn't be read, nor set aside (%1). Changes made now won't be saved.", {file.file});
}

std::vector<Shown> shown(const StoreNotices& notices) {
    std::vector<Shown> out;
    const auto setAsideFiles = notices.setAside();
    // Several files share one entry, since dismissing goes by kind. Two files give two texts with
    // one space between, because the space is added only once there is text before it.
    if (!setAsideFiles.empty()) {
        Sentence text;
        for (const auto& file : setAsideFiles) {
            if (!text.sent().empty()) {
                text += " ";
            }
            text += setAside(file);
        }
        out.push_back({.kind = StoreNotices::Kind::setAside, .text = std::move(text)});
    }
    if (const auto now = notices.saving()) {
        out.push_back({.kind = StoreNotices::Kind::saving, .text = saving(*now)});
    }
    if (const auto now = notices.logging()) {
        out.push_back({.kind = StoreNotices::Kind::logging, .text = logging(*now)});
    }
    return out;
}

} // namespace velmorin::StoreNoticeWords
