// The gallery: sharing a locker item, taking a share back, looking a share up and getting it into the
// locker. Each completion runs once: with the server's answer, or with "You're not signed on." when
// the answer can no longer come.
#include "clientkit/locker/locker_sync.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/gallery/gallery.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <QPointer>

#include <algorithm>

namespace velmorin {
namespace {

// Hands a completion out once; a second call does nothing.
template <class Done> auto once(Done done) {
    // The slot is shared because a request gets two callbacks, one for the reply and one for an
    // answer that can't come. Each holds a copy of this wrapper, and whichever runs first empties
    // the slot for both.
    auto pending = std::make_shared<std::optional<Done>>(std::move(done));
    return [pending](auto&&... arguments) {
        if (*pending) {
            // Moved out and the slot emptied before the call, so a completion that comes back into
            // this wrapper while it runs finds nothing left to call.
            auto call = std::move(**pending);
            pending->reset();
            call(std::forward<decltype(arguments)>(arguments)...);
        }
    };
}

} // namespace

// A request whose completion takes a failure text: the server's refusal, "You're not signed on." at
// once without a session or when the answer can no longer come, nothing once `took` has the answer.
template <class Success>
void LockerSync::textRequest(const ClientMessage& message, RefusalDone done,
                             std::function<void(const Success&)> took) {
    // Checked before done is moved into the wrapper: without a session there is nothing to send,
    // so the completion runs before this method returns.
    if (!request_) {
        done(Sentence::words(notSignedOn));
        return;
    }
    auto finish = once(std::move(done));
    request_(
        message,
        [finish, took](const ServerMessage& reply) mutable {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                finish(std::optional(Sentence::said(error->message)));
                return Reply::taken;
            }
            if (const auto* answer = std::get_if<Success>(&reply)) {
                // The new state is stored before the completion runs, so a caller that reads the
                // locker from its completion sees the server's answer already applied.
                took(*answer);
                finish(std::optional<Sentence>());
                return Reply::taken;
            }
            // Neither a refusal nor the awaited type: finish isn't used up, so the completion can
            // still run from the other callback.
            return Reply::unexpected;
        },
        [finish]() mutable { finish(std::optional(Sentence::words(notSignedOn))); });
}

std::optional<GalleryItem> LockerSync::share(const LockerItem& item) const {
    // A share belongs to an item when both kind and id match, since a skin and a sound pack may
    // have the same id. The result is a copy, because setShares replaces the whole list.
    const auto found = std::ranges::find_if(
        shares_, [&](const GalleryItem& share) { return share.kind == item.kind && share.id == item.id; });
    return found == shares_.end() ? std::nullopt : std::optional(*found);
}

void LockerSync::shareToGallery(const LockerItem& item, RefusalDone done) {
    // The reply can come after this object is gone. The guarded pointer then skips the update,
    // while the caller's completion still runs.
    QPointer<LockerSync> self(this);
    textRequest<server::GalleryShares>(client::ShareToGallery{.kind = item.kind, .id = item.id},
                                       std::move(done), [self](const server::GalleryShares& shares) {
                                           if (self) {
                                               self->setShares(shares.items);
                                           }
                                       });
}

void LockerSync::unshare(const GalleryItem& share) {
    if (!request_) {
        return;
    }
    QPointer<LockerSync> self(this);
    request_(client::UnshareFromGallery{.share = share.share},
             [self](const ServerMessage& reply) {
                 // A reply without a share list, a refusal among them, leaves shares_ as it was
                 // and tells the member nothing. The list changes on the server's answer, not when
                 // the request is sent.
                 if (const auto* shares = std::get_if<server::GalleryShares>(&reply);
                     shares != nullptr && self) {
                     self->setShares(shares->items);
                 }
                 return Reply::taken;
             },
             {});
}

void LockerSync::lookUp(const std::string& share, LookUpDone done) {
    // connected leaves galleryAvailable_ false without a session, so being signed off is answered
    // here with the no-gallery text. The other text is for a session lost after the request went
    // out.
    if (!request_ || !galleryAvailable_) {
        done(Refusal{Sentence::words(noGallery)});
        return;
    }
    auto finish = once(std::move(done));
    // A look-up changes nothing in the locker, so its callbacks hold the completion alone and need
    // no pointer to this object.
    request_(
        client::GalleryItemMessage{.share = share},
        [finish](const ServerMessage& reply) mutable {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                finish(Answer<GalleryItem>(Refusal::said(error->message)));
                return Reply::taken;
            }
            if (const auto* found = std::get_if<server::GalleryItemMessage>(&reply)) {
                finish(Answer<GalleryItem>(found->item));
                return Reply::taken;
            }
            return Reply::unexpected;
        },
        [finish]() mutable { finish(Answer<GalleryItem>(Refusal{Sentence::words(notSignedOn)})); });
}

void LockerSync::get(const std::string& share, RefusalDone done) {
    QPointer<LockerSync> self(this);
    textRequest<server::LockerMessage>(client::GetFromGallery{.share = share}, std::move(done),
                                       [self](const server::LockerMessage& locker) {
                                           if (self) {
                                               // Cleared before received, which starts a sync: a
                                               // problem that the new run reports is then not wiped
                                               // by this request.
                                               self->setProblem(std::nullopt);
                                               self->received(locker.items, locker.used, locker.quota);
                                           }
                                       });
}

std::optional<QUrl> LockerSync::previewAddress(const QUrl& page, std::string_view share) {
    // The share becomes a path segment below, so a text that isn't a share id is turned away
    // before it can shape the address.
    if (!Gallery::isShareID(share) || !page.isValid()) {
        return std::nullopt;
    }
    QUrl address = page;
    QString path = page.path();
    // Page paths "/gallery" and "/gallery/" both lead to "/gallery/", the share id and
    // "/preview.png". Without the added slash the id would run on from the page's last segment.
    if (!path.endsWith(u'/')) {
        path += u'/';
    }
    address.setPath(path + QString::fromUtf8(share.data(), static_cast<qsizetype>(share.size())) +
                    QStringLiteral("/preview.png"));
    return address;
}

} // namespace velmorin
