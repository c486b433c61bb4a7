#include "clientkit/uploads/backdrop_upload.hpp"

#include "clientkit/logging/log.hpp"
#include "clientkit/pictures/backdrop_image.hpp"
#include "clientkit/session/models/rooms.hpp"
#include "clientkit/session/uploads.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <QCoreApplication>
#include <QPointer>
#include <QThreadPool>

#include <variant>

namespace velmorin {

BackdropUpload::BackdropUpload(Rooms& rooms, Uploads& uploads, QString path, std::string room)
    : QObject(&rooms), rooms_(rooms), uploads_(uploads), path_(std::move(path)), room_(std::move(room)) {}

BackdropUpload* BackdropUpload::start(Rooms& rooms, Uploads& uploads, const QString& path,
                                      const std::string& room) {
    auto* upload = new BackdropUpload(rooms, uploads, path, room);
    QPointer<BackdropUpload> guard(upload);
    // A large photograph takes a while to decode and encode; the window stays responsive meanwhile.
    QThreadPool::globalInstance()->start([guard, path] {
        std::variant<QByteArray, PictureProblem, std::monostate> outcome = std::monostate{};
        // Why the picture couldn't be read, logged on the main thread.
        std::string unreadableBecause;
        try {
            outcome = BackdropImage::prepare(PictureSource::file(path));
        } catch (const PictureProblem& problem) {
            outcome = problem;
        } catch (const std::exception& error) {
            // Reported below as an image that couldn't be read.
            unreadableBecause = error.what();
        }
        // Back on the main thread through the application, which outlives the upload; the guard then
        // says whether the upload (and so its session) is still there.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, path, outcome, unreadableBecause] {
                if (!unreadableBecause.empty()) {
                    Log::session().error("couldn't prepare a backdrop: " + unreadableBecause);
                }
                if (!guard) {
                    return;
                }
                if (const auto* bytes = std::get_if<QByteArray>(&outcome)) {
                    guard->prepared(*bytes);
                } else if (const auto* problem = std::get_if<PictureProblem>(&outcome)) {
                    // The owner sees the file named; the operators never learn the member's file name.
                    guard->failedToPrepare(message(*problem, path.toStdString()),
                                           std::string(PictureProblem::description(problem->kind())));
                } else {
                    guard->failedToPrepare(Sentence::words(unreadableText), std::string(unreadableText));
                }
            },
            Qt::QueuedConnection);
    });
    return upload;
}

void BackdropUpload::failedToPrepare(const Sentence& shown, const std::string& reported) {
    uploads_.notePictureProblem(reported, std::string(problemLabel));
    end(shown);
}

void BackdropUpload::prepared(const QByteArray& bytes) {
    emit uploading();
    emit progressed(0);
    QPointer<BackdropUpload> guard(this);
    uploads_.uploadImage(
        crypto::Bytes(bytes.begin(), bytes.end()), std::string(MediaInfo::backdrop),
        [guard](double fraction) {
            if (guard) {
                emit guard->progressed(fraction);
            }
        },
        [guard](const Uploads::UploadResult& result) {
            if (!guard) {
                return;
            }
            if (const auto* failure = std::get_if<UploadFailure>(&result)) {
                guard->end(Sentence::said(failure->message));
                return;
            }
            guard->rooms_.setBackdrop(std::get<MediaInfo>(result).id, guard->room_,
                                      [guard](const std::optional<Sentence>& refusal) {
                                          if (guard) {
                                              guard->end(refusal);
                                          }
                                      });
        });
}

void BackdropUpload::end(const std::optional<Sentence>& problem) {
    emit ended(problem);
    deleteLater();
}

} // namespace velmorin
