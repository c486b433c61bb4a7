#pragma once
// A room owner's new backdrop picture on its way: prepared off the main thread, uploaded, then set
// as the room's backdrop. It belongs to the session rather than to the settings that started it, so
// an upload goes on and its backdrop request is still sent after the settings close; the settings
// watch it through a guard while they are open.
#include "protocol/records/sentence.hpp"

#include <QObject>
#include <QString>

#include <optional>
#include <string>

namespace velmorin {

class Rooms;
class Uploads;

class BackdropUpload : public QObject {
    Q_OBJECT

public:
    // The sentence shown when preparing fails for a reason other than the picture itself.
    static constexpr std::string_view unreadableText = "That image couldn't be read.";
    // How the operators are told which picture had a problem.
    static constexpr std::string_view problemLabel = "Backdrop";

    // Starts preparing the picture at `path` as the backdrop of `room`. The upload deletes itself
    // once it has ended, or with the session's rooms.
    static BackdropUpload* start(Rooms& rooms, Uploads& uploads, const QString& path,
                                 const std::string& room);

signals:
    // The upload has begun (preparing succeeded); progress follows from 0 to 1.
    void uploading();
    void progressed(double fraction);
    // The end: no problem when the server took the new backdrop, else the sentence for the owner.
    void ended(const std::optional<Sentence>& problem);

private:
    BackdropUpload(Rooms& rooms, Uploads& uploads, QString path, std::string room);
    void prepared(const QByteArray& bytes);
    void failedToPrepare(const Sentence& shown, const std::string& reported);
    void end(const std::optional<Sentence>& problem);

    Rooms& rooms_;
    Uploads& uploads_;
    QString path_;
    std::string room_;
};

} // namespace velmorin
