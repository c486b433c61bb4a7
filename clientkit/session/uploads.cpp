/*
 * Sends a picture as a chain of requests, where the reply to one piece triggers the next.
 * uploadImage refuses what can't succeed before anything is sent, then hands the bytes and both
 * callbacks to a shared PictureUpload that the reply handlers keep alive. sendPicturePiece carries
 * the chain on until the server returns the stored picture, a reply ends it or the connection is
 * lost. Each of these ends goes through `done`.
 */
#include "clientkit/session/uploads.hpp"

#include "clientkit/logging/log.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/records/outside_bytes.hpp"
#include "protocol/wire/file_pieces.hpp"

#include <utility>
#include <variant>

namespace velmorin {
namespace {

constexpr std::string_view problemKind = "upload";

} // namespace

// Held by shared pointer in the handlers of the pending request, so it lives as long as a piece is
// unanswered and goes when the last handler does.
struct Uploads::PictureUpload {
    FilePieces pieces;
    UploadProgress progress;
    UploadDone done;

    // Progress is optional, but `done` is called without a check, so callers must pass a callable
    // one.
    void report(double fraction) const {
        if (progress) {
            progress(fraction);
        }
    }
    void fail(std::string_view message) const { done(UploadFailure{.message = std::string(message)}); }
};

Uploads::Uploads(ChatClient& session) : session_(session) {}

Uploads::~Uploads() = default;

void Uploads::uploadImage(crypto::Bytes bytes, const std::string& kind, UploadProgress progress,
                          UploadDone done) {
    // The server stores no empty picture; it would only refuse it after the round trip.
    if (bytes.empty()) {
        done(UploadFailure{.message = std::string(emptyImageText)});
        return;
    }
    // The size is checked while `bytes` is still whole; it is moved into the pieces only after
    // every refusal has been ruled out.
    if (auto problem = FilePieces::pictureProblem(static_cast<int64_t>(bytes.size()))) {
        done(UploadFailure{.message = std::move(*problem)});
        return;
    }
    if (!session_.hasConnection()) {
        done(UploadFailure{.message = std::string(ChatClient::notConnectedAnswer)});
        return;
    }
    auto upload = std::make_shared<PictureUpload>(PictureUpload{.pieces = FilePieces(kind, std::move(bytes)),
                                                                .progress = std::move(progress),
                                                                .done = std::move(done)});
    sendPicturePiece(upload, 0);
}

void Uploads::sendPicturePiece(const std::shared_ptr<PictureUpload>& upload, int64_t index) {
    // The reply handler uses `this` to send the next piece, so this object must outlive a pending
    // request. Sending only from the reply keeps one piece in flight at a time.
    session_.request(
        upload->pieces.picturePiece(index),
        [this, upload, index](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                upload->fail(utf8Of(error->message));
            } else if (const auto* uploaded = std::get_if<server::MediaUploaded>(&reply)) {
                upload->report(1.0);
                // The stored picture ends the upload whichever piece it answers, and progress
                // reaches 1 before `done` runs.
                upload->done(uploaded->media);
            } else if (std::holds_alternative<server::Ok>(reply) && index + 1 < upload->pieces.count()) {
                // With three pieces, the ok to index 0 reports 1/3 and the ok to index 1 reports
                // 2/3; index 2 has no successor, so an ok there falls through to the failure
                // below.
                upload->report(static_cast<double>(index + 1) / static_cast<double>(upload->pieces.count()));
                sendPicturePiece(upload, index + 1);
            } else {
                // A plain ok to the last piece means the server kept nothing.
                upload->fail(imageNotTakenText);
            }
            return Reply::taken;
        },
        [upload] {
            Log::session().info("picture upload " + upload->pieces.upload() + " ended with the connection");
            upload->fail(ChatClient::lostConnectionReason);
        });
}

void Uploads::notePictureProblem(const std::string& problem, const std::string& what) {
    // Outside a signed-on session the note is dropped, not queued for later.
    if (session_.state() != ChatClient::State::signedOn) {
        return;
    }
    session_.send(client::NoteProblem{.kind = std::string(problemKind), .text = what + ": " + problem});
}

} // namespace velmorin
