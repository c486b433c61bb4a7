/*
 * Answers from the cache or starts a load, then signals the address so the view can ask again.
 */
#include "app/widgets/pictures/picture_requests.hpp"

namespace velmorin {

PictureRequests::PictureRequests(RemoteImages& cache, QObject* parent) : QObject(parent), cache_(cache) {}

RemoteImages::Picture PictureRequests::picture(const QUrl& address) {
    if (RemoteImages::Picture cached = cache_.cached(address)) {
        return cached;
    }
    // A failed address stays in the set, so repainting doesn't load it again until it is
    // forgotten.
    if (asked_.insert(address)) {
        cache_.load(address, this, [this, address](const RemoteImages::Picture& picture) {
            // A failure shows nothing: the placeholder simply stays.
            if (picture) {
                emit arrived(address);
            }
        });
    }
    return nullptr;
}

} // namespace velmorin
