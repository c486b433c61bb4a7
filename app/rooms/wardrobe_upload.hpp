#pragma once
// A picture of the member's own on its way into their wardrobe: uploaded in pieces, then saved with
// its name and stand-in emoji. It belongs to the session's rooms rather than to the props sheet that
// started it, so the upload and its saving go on after the sheet closes; the sheet follows it through
// a guard while it is open.
#include "clientkit/session/uploads.hpp"
#include "protocol/records/media/media_info.hpp"
#include "protocol/records/sentence.hpp"

#include <QByteArray>
#include <QObject>

#include <optional>
#include <string>

namespace velmorin {

class Rooms;

class WardrobeUpload : public QObject {
    Q_OBJECT

public:
    // Uploads the prepared picture `bytes` from the next turn of the event loop on. The upload deletes
    // itself once it has ended, or with the session's rooms.
    static WardrobeUpload* start(Rooms& rooms, Uploads& uploads, const QByteArray& bytes, std::string name,
                                 std::string emoji);

signals:
    // A fraction from 0 to 1 of the pieces the server has taken.
    void progressed(double fraction);
    // The server kept the picture in the wardrobe; `media` says whether it waits for an operator.
    void saved(const MediaInfo& media);
    // The sentence for the member: the upload or the saving was refused.
    void failed(const Sentence& problem);

private:
    WardrobeUpload(Rooms& rooms, Uploads& uploads, std::string name, std::string emoji);
    // The picture is stored: it is saved to the wardrobe next.
    void uploaded(const Uploads::UploadResult& result);
    void end(const std::optional<Sentence>& refusal);

    Rooms& rooms_;
    Uploads& uploads_;
    std::string name_;
    std::string emoji_;
    MediaInfo media_;
};

} // namespace velmorin
