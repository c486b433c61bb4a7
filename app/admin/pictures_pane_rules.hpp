#pragma once
// The Pictures pane's rules: the kind and status words, the banners of app services with pictures
// waiting, what a row and the detail say, which buttons show, and the actions (the upload's id travels
// in `text`).
#include "app/widgets/text/outside_text.hpp"
#include "protocol/records/admin/admin_action.hpp"
#include "protocol/records/admin/admin_app_waiting.hpp"
#include "protocol/records/media/admin_media.hpp"

#include <QColor>
#include <QUrl>

#include <optional>
#include <string>
#include <vector>

class QPalette;

namespace velmorin::AdminPicturesRules {

// "Prop", "Icon", and "Backdrop" for any other kind.
std::string kindWord(const MediaInfo& info);
bool isProp(const MediaInfo& info);

struct Badge {
    std::string text;
    // The status colour on the palette the capsule is drawn on.
    QColor (*ink)(const QPalette& palette);
};
// "Waiting" orange, "Turned down" red, "Approved" green for any other word.
Badge badge(const MediaInfo& info);
bool isPending(const MediaInfo& info);

struct Banner {
    Sentence text;
    // "Review on …" when the app gives a page, which it opens.
    std::optional<Sentence> button;
    std::string app;
    std::optional<std::string> url;
};
// One per app with more than 0 pictures, in the server's order.
std::vector<Banner> banners(const std::vector<AdminAppWaiting>& apps);

// The address shown: `url`, else `previewURL`; none when neither parses.
std::optional<QUrl> address(const MediaInfo& info);
// Width ÷ max(height, 1).
double aspect(const MediaInfo& info);
// "1600×900 · 1.2 MB": the bytes in 1000-based units.
std::string sizeLine(const MediaInfo& info);
Sentence viewTitle(const AdminMedia& media);
// A prop's line, or for other kinds the rooms that use it.
Sentence useLine(const AdminMedia& media);
// Only an approved prop has the starter-box button.
std::optional<std::string> starterTitle(const AdminMedia& media);
// Unless turned down: the reason field and "Turn Down and Remove"; "Approve" only while pending.
bool canTurnDown(const MediaInfo& info);

AdminAction approve(const AdminMedia& media);
// The reason as typed, also when empty.
AdminAction reject(const AdminMedia& media, const std::string& reason);
AdminAction starter(const AdminMedia& media);

} // namespace velmorin::AdminPicturesRules
