/*
 * Holds the gallery's decisions and wording apart from its widgets: which policy entry is current,
 * how a share is labelled and described, whether it has a public page, and what can be decided
 * about it. The functions read a share or item and return text, an optional or an action for the
 * caller to send; nothing is sent from here. Status drives badge(), galleryLink() and decision(),
 * so a new status has to be considered in each of them.
 */
#include "app/admin/gallery_pane_rules.hpp"

#include "app/admin/admin_look.hpp"
#include "app/admin/admin_texts.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/server_pages.hpp"
#include "protocol/records/admin/approval_mode.hpp"

#include <QLocale>
#include <QUrl>

#include <algorithm>

namespace velmorin::AdminGalleryRules {

using AdminTexts::decimal;
// Outside text in a sentence of the pane's own words shows on one line (outside_text.hpp).

const std::vector<Choice>& policyChoices() {
    // The order is also the order of the picker's entries, and policyIndex() returns positions in
    // this same list. Reordering is fine as long as both keep reading it from here.
    static const std::vector<Choice> choices{
        {"Everyone's", ApprovalMode::on},
        {"Only new members, and those who've been reported", ApprovalMode::reported},
        {"Nobody's", ApprovalMode::off},
    };
    return choices;
}

// The position of the mode in policyChoices(). A missing mode and an unknown word both give
// nothing; the caller tells them apart by looking at the mode itself.
std::optional<std::size_t> policyIndex(const std::optional<std::string>& mode) {
    if (!mode) {
        return std::nullopt;
    }
    for (std::size_t index = 0; index < policyChoices().size(); ++index) {
        if (policyChoices()[index].word == *mode) {
            return index;
        }
    }
    return std::nullopt;
}

AdminAction policy(std::string_view word) {
    return AdminAction{.kind = std::string(AdminActionKind::galleryApproval), .text = std::string(word)};
}

bool isSkin(const GalleryItem& item) {
    return item.kind == "skin";
}

std::string kindWord(const GalleryItem& item) {
    return isSkin(item) ? "Skin" : "Sound pack";
}

Sentence rowCaption(const GalleryItem& item) {
    return Sentence::words(kindWord(item) + " \u00B7 ") + Sentence::outside(item.sharer);
}

bool isWaiting(const GalleryItem& item) {
    return item.status == Gallery::waiting;
}

// Status is tested before reports, so a waiting share with 3 open reports still says "Waiting".
// Only when none of the three statuses matches do reports count: 0 gives "Public", 1 or more gives
// "Reported".
Badge badge(const AdminGalleryShare& share) {
    const OutsideWords& status = share.item.status;
    if (status == Gallery::waiting) {
        return {"Waiting", &AdminLook::orange};
    }
    if (status == Gallery::rejected) {
        return {"Turned down", &AdminLook::destructive};
    }
    if (status == Gallery::removed) {
        return {"Taken down", &AdminLook::destructive};
    }
    return share.openReports <= 0 ? Badge{"Public", &AdminLook::green}
                                  : Badge{"Reported", &AdminLook::destructive};
}

// SI units count in thousands and one decimal is kept, so 1500000 bytes reads "1.5 MB" in an
// English locale; the separator follows the user's locale.
std::string bytesText(const GalleryItem& item) {
    return QLocale().formattedDataSize(item.bytes, 1, QLocale::DataSizeSIFormat).toStdString();
}

// A button's title, on one line that doesn't wrap: a word or two of the name.
Sentence viewTitle(const GalleryItem& item) {
    return Sentence::of("View %1", {item.sharer});
}

Sentence description(const GalleryItem& item) {
    Sentence text;
    // A skin named Neon with id n1, shared by Ada and made by Bo, reads: “Neon”, a skin (n1)
    // shared by Ada, made by Bo (as it says).
    text += "\u201C" + Sentence::outside(item.name) +
            Sentence::words(std::string("\u201D, a ") + (isSkin(item) ? "skin" : "sound pack") + " (") +
            Sentence::outside(item.id) + ") shared by " + Sentence::outside(item.sharer);
    if (item.author) {
        text += ", made by " + Sentence::outside(*item.author) + " (as it says)";
    }
    return text + ".";
}

std::string getsLine(const GalleryItem& item) {
    // Only exactly 1 takes the singular, so 0 reads "0 members got it."
    return item.gets == 1 ? "1 member got it." : decimal(item.gets) + " members got it.";
}

std::optional<std::string> reportsLine(const AdminGalleryShare& share) {
    if (share.openReports < 1) {
        return std::nullopt;
    }
    return AdminTexts::counted(share.openReports, "open report") + " about it, under Reports.";
}

std::optional<Sentence> why(const GalleryItem& item) {
    return item.reason ? std::optional("Why: " + Sentence::outside(*item.reason)) : std::nullopt;
}

std::optional<Sentence> decidedBy(const AdminGalleryShare& share) {
    return share.decidedBy ? std::optional("Decided by " + Sentence::outside(*share.decidedBy) + ".")
                           : std::nullopt;
}

std::optional<QString> galleryLink(const std::optional<std::string>& host, const AdminGalleryShare& share) {
    const std::string& id = share.item.share;
    // Only a published share gets a link. The ids "." and ".." are refused because
    // percent-encoding leaves dots alone, and as path segments they would point at another page.
    if (!host || share.item.status != Gallery::published || id.empty() || id == "." || id == "..") {
        return std::nullopt;
    }
    // Encoding also covers the slash, so an id such as "a/b" becomes "a%2Fb" and stays a single
    // path segment.
    const QByteArray segment = QUrl::toPercentEncoding(qs(id));
    const auto page = serverPage(*host, "/gallery/" + segment.toStdString());
    if (!page) {
        return std::nullopt;
    }
    // Keeps the escapes in the text, so the caller's QUrl made from it still has the id as one
    // segment.
    return page->toString(QUrl::FullyEncoded);
}

// Any status other than waiting or published gives none, which leaves the detail view without
// decision buttons.
Decision decision(const GalleryItem& item) {
    if (item.status == Gallery::waiting) {
        return Decision::waiting;
    }
    return item.status == Gallery::published ? Decision::published : Decision::none;
}

AdminAction approve(const AdminGalleryShare& share) {
    return AdminAction{.kind = std::string(AdminActionKind::approveShare), .target = share.id()};
}

AdminAction reject(const AdminGalleryShare& share, const std::string& reason) {
    return AdminAction{
        .kind = std::string(AdminActionKind::rejectShare), .target = share.id(), .reason = reason};
}

// Differs from reject() only in its kind; decision() determines which of the two the pane offers.
AdminAction takeDown(const AdminGalleryShare& share, const std::string& reason) {
    return AdminAction{
        .kind = std::string(AdminActionKind::takeDownShare), .target = share.id(), .reason = reason};
}

} // namespace velmorin::AdminGalleryRules
