#pragma once
// The Gallery pane's rules: the approval policy picker, the status badge, what a row and the detail
// say, the link to a public share's gallery page, which buttons show, and the actions (the share id
// travels in `target`).
#include "app/widgets/text/outside_text.hpp"
#include "protocol/records/admin/admin_action.hpp"
#include "protocol/records/admin/admin_gallery_share.hpp"

#include <QColor>
#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QPalette;

namespace velmorin::AdminGalleryRules {

struct Choice {
    std::string_view text;
    std::string_view word;
};
// "Everyone's", "Only new members, and those who've been reported", "Nobody's".
const std::vector<Choice>& policyChoices();
// The choice showing `mode`; none for another word.
std::optional<std::size_t> policyIndex(const std::optional<std::string>& mode);
AdminAction policy(std::string_view word);

bool isSkin(const GalleryItem& item);
// "Skin" or "Sound pack".
std::string kindWord(const GalleryItem& item);
// "Skin · sharer" under the name.
Sentence rowCaption(const GalleryItem& item);
bool isWaiting(const GalleryItem& item);

struct Badge {
    std::string text;
    // The status colour on the palette the capsule is drawn on.
    QColor (*ink)(const QPalette& palette);
};
// Tried in order: waiting, rejected, removed, then public or reported by the open reports.
Badge badge(const AdminGalleryShare& share);

std::string bytesText(const GalleryItem& item);
Sentence viewTitle(const GalleryItem& item);
Sentence description(const GalleryItem& item);
std::string getsLine(const GalleryItem& item);
std::optional<std::string> reportsLine(const AdminGalleryShare& share);
std::optional<Sentence> why(const GalleryItem& item);
std::optional<Sentence> decidedBy(const AdminGalleryShare& share);
// https, the host the session signed on to (an IPv6 address in brackets), "/gallery/" and the share
// id as one escaped segment; only for a public share, and never for an id of "." or "..".
std::optional<QString> galleryLink(const std::optional<std::string>& host, const AdminGalleryShare& share);

// Turn Down and Approve for a waiting share, Take Down for a public one, nothing otherwise.
enum class Decision { none, waiting, published };
Decision decision(const GalleryItem& item);

AdminAction approve(const AdminGalleryShare& share);
// The reason as typed, also when empty.
AdminAction reject(const AdminGalleryShare& share, const std::string& reason);
AdminAction takeDown(const AdminGalleryShare& share, const std::string& reason);

} // namespace velmorin::AdminGalleryRules
