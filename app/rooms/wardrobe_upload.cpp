/*
 * Sends a picture to the server in two steps and reports the outcome. The start method queues the
 * upload; uploaded keeps the stored picture's MediaInfo and asks the rooms to save it as a prop;
 * end emits saved or failed. A failed upload goes straight to end, so nothing is saved for it.
 */
#include "app/rooms/wardrobe_upload.hpp"

#include "app/widgets/text/outside_text.hpp"
#include "clientkit/session/models/rooms.hpp"

#include <QPointer>

namespace velmorin {
namespace {

// An answer for the upload, dropped once the upload has gone with the session's rooms.
template <class... Args> auto whileHere(WardrobeUpload* upload, void (WardrobeUpload::*then)(Args...)) {
    return [guard = QPointer<WardrobeUpload>(upload), then](Args... args) {
        if (guard) {
            (guard.data()->*then)(args...);
        }
    };
}

} // namespace

WardrobeUpload::WardrobeUpload(Rooms& rooms, Uploads& uploads, std::string name, std::string emoji)
    : QObject(&rooms), rooms_(rooms), uploads_(uploads), name_(std::move(name)), emoji_(std::move(emoji)) {}

WardrobeUpload* WardrobeUpload::start(Rooms& rooms, Uploads& uploads, const QByteArray& bytes,
                                      std::string name, std::string emoji) {
    // The rooms become the parent in the constructor, so the caller gets a pointer it must not
    // delete.
    auto* upload = new WardrobeUpload(rooms, uploads, std::move(name), std::move(emoji));
    // On the next turn, so that a caller follows even a failure that comes at once.
    QMetaObject::invokeMethod(
        upload,
        [upload, bytes] {
            upload->uploads_.uploadImage(
                crypto::Bytes(bytes.begin(), bytes.end()), std::string(MediaInfo::prop),
                whileHere(upload, &WardrobeUpload::progressed), whileHere(upload, &WardrobeUpload::uploaded));
        },
        Qt::QueuedConnection);
    return upload;
}

void WardrobeUpload::uploaded(const Uploads::UploadResult& result) {
    if (const auto* failure = std::get_if<UploadFailure>(&result)) {
        end(Sentence::said(failure->message));
        return;
    }
    media_ = std::get<MediaInfo>(result);
    // An empty optional handed to end means the rooms accepted the prop.
    rooms_.saveProp(media_.id, emoji_, name_, whileHere(this, &WardrobeUpload::end));
}

void WardrobeUpload::end(const std::optional<Sentence>& refusal) {
    if (refusal) {
        emit failed(*refusal);
    } else {
        emit saved(media_);
    }
    // Deletion waits for the event loop, because a member function of this object is still running
    // here.
    deleteLater();
}

} // namespace velmorin
