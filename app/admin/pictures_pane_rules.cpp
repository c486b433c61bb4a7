/*
 * Turns upload and app records into the words, badges, addresses and actions the pictures pane
 * shows and sends. The functions keep no state, and absent optional fields get a fixed reading,
 * such as no holders or not in the starter box. Some pairs must agree: starterTitle() with
 * starter(), and a banner's button with its url.
 */
#include "app/admin/pictures_pane_rules.hpp"

#include "app/admin/admin_look.hpp"
#include "app/admin/admin_texts.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QLocale>

#include <algorithm>

namespace velmorin::AdminPicturesRules {

using AdminTexts::decimal;
// Outside text in a sentence of the pane's own words shows on one line (outside_text.hpp).

std::string kindWord(const MediaInfo& info) {
    if (info.kind == MediaInfo::prop) {
        return "Prop";
    }
    return info.kind == MediaInfo::icon ? "Icon" : "Backdrop";
}

bool isProp(const MediaInfo& info) {
    return info.kind == MediaInfo::prop;
}

Badge badge(const MediaInfo& info) {
    if (info.status == MediaInfo::pending) {
        return {"Waiting", &AdminLook::orange};
    }
    if (info.status == MediaInfo::rejected) {
        return {"Turned down", &AdminLook::destructive};
    }
    // Any status but the two above lands here, while starterTitle() asks for approved itself. An
    // unknown status therefore reads "Approved" yet gets no starter button.
    return {"Approved", &AdminLook::green};
}

bool isPending(const MediaInfo& info) {
    return info.status == MediaInfo::pending;
}

std::vector<Banner> banners(const std::vector<AdminAppWaiting>& apps) {
    std::vector<Banner> shown;
    for (const AdminAppWaiting& app : apps) {
        if (app.pictures <= 0) {
            continue;
        }
        // The button and the url both hang on app.url, so they are present or absent together. The
        // app's name goes in as outside text, apart from the pane's own words.
        shown.push_back({Sentence::words(AdminTexts::counted(app.pictures, "picture") + " waiting on ") +
                             Sentence::outside(app.name),
                         app.url ? std::optional(Sentence::of("Review on %1", {app.name})) : std::nullopt,
                         app.app, app.url});
    }
    return shown;
}

std::optional<QUrl> address(const MediaInfo& info) {
    // Chosen by presence: previewURL is used when url is absent.
    const std::optional<std::string>& text = info.url ? info.url : info.previewURL;
    if (!text) {
        return std::nullopt;
    }
    QUrl url(qs(*text), QUrl::StrictMode);
    // An address without a scheme counts as relative, so "pictures/a.png" gives none.
    if (!url.isValid() || url.isRelative()) {
        return std::nullopt;
    }
    return url;
}

double aspect(const MediaInfo& info) {
    // Converted before dividing, or 1600 by 900 would give 1 instead of 1.78. A width of 0 gives
    // 0, which a caller that divides by the result has to guard against.
    return static_cast<double>(info.width) / static_cast<double>(std::max<int64_t>(info.height, 1));
}

std::string sizeLine(const MediaInfo& info) {
    // Written in the default locale, so the decimal mark may be a comma, as in "1,2 MB".
    const QString bytes = QLocale().formattedDataSize(info.bytes, 1, QLocale::DataSizeSIFormat);
    return decimal(info.width) + "\u00D7" + decimal(info.height) + " \u00B7 " + bytes.toStdString();
}

// A button's title, on one line that doesn't wrap: a word or two of the name.
Sentence viewTitle(const AdminMedia& media) {
    return Sentence::of("View %1", {media.owner});
}

Sentence useLine(const AdminMedia& media) {
    Sentence line;
    if (isProp(media.info)) {
        line += "Prop \u201C" + Sentence::outside(media.name.value_or("")) + "\u201D " +
                Sentence::outside(media.emoji.value_or("")) + " \u00B7 ";
        // Tested before the holders, so a starter prop shows no count.
        if (media.starter.value_or(false)) {
            return line + "in the starter box, so everyone has it";
        }
        // An absent count reads as 0, giving "0 people have it"; 1 gives "1 person has it".
        const int64_t holders = media.holders.value_or(0);
        return line +
               Sentence::words(decimal(holders) + (holders == 1 ? " person has" : " people have") + " it");
    }
    if (media.rooms.empty()) {
        return line + "Not used by any room.";
    }
    line += "Backdrop of ";
    for (std::size_t index = 0; index < media.rooms.size(); ++index) {
        // The comma goes before each room but the first: Den and Attic give "Backdrop of Den,
        // Attic."
        line += Sentence::words(index > 0 ? ", " : "") + Sentence::outside(media.rooms[index]);
    }
    return line + ".";
}

std::optional<std::string> starterTitle(const AdminMedia& media) {
    if (!isProp(media.info) || media.info.status != MediaInfo::approved) {
        return std::nullopt;
    }
    return media.starter.value_or(false) ? "Take Out of Starter Box" : "Add to Starter Box";
}

bool canTurnDown(const MediaInfo& info) {
    return info.status != MediaInfo::rejected;
}

AdminAction approve(const AdminMedia& media) {
    return AdminAction{.kind = std::string(AdminActionKind::approveMedia), .text = media.info.id};
}

AdminAction reject(const AdminMedia& media, const std::string& reason) {
    return AdminAction{
        .kind = std::string(AdminActionKind::rejectMedia), .reason = reason, .text = media.info.id};
}

AdminAction starter(const AdminMedia& media) {
    // Reads the flag just as starterTitle() does, so title and action match. Kind and status
    // aren't checked here: call it where starterTitle() gives a title.
    return AdminAction{.kind = std::string(media.starter.value_or(false) ? AdminActionKind::removeStarterProp
                                                                         : AdminActionKind::addStarterProp),
                       .text = media.info.id};
}

} // namespace velmorin::AdminPicturesRules
