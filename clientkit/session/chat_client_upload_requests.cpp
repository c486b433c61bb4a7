// Pictures travel over the chat connection in base64 pieces, one tagged request at a time, until the
// server answers with the stored picture. The buddy icon is uploaded this way and then set.
#include "clientkit/logging/log.hpp"
#include "clientkit/session/session_messages.hpp"
#include "protocol/wire/file_pieces.hpp"

#include <variant>

namespace velmorin {
namespace {

constexpr std::string_view problemKind = "upload";
constexpr std::string_view iconLabel = "Icon";

} // namespace

// One upload's whole state, shared by the handlers of each piece request. Those handlers hold the
// shared pointer, so the pieces and callbacks live as long as a request still needs them.
struct ChatClient::PictureUpload {
    FilePieces pieces;
    UploadProgress progress;
    UploadDone done;

    // The progress callback may be empty, as it is for the icon, so it is checked here. The done
    // callback is called without a check and must be set.
    void report(double fraction) const {
        if (progress) {
            progress(fraction);
        }
    }
    void fail(std::string_view message) const { done(UploadFailure{.message = std::string(message)}); }
};

// The upload starts only after the size and connection checks pass. Each refusal calls done before
// this method returns, so a caller must be ready for its answer during the call itself.
void ChatClient::uploadImage(crypto::Bytes bytes, const std::string& kind, UploadProgress progress, UploadDone done) {
    // The server stores no empty picture; it would only refuse it after the round trip.
    if (bytes.empty()) {
        done(UploadFailure{.message = std::string(emptyImageText)});
        return;
    }
    if (auto problem = FilePieces::pictureProblem(static_cast<int64_t>(bytes.size()))) {
        done(UploadFailure{.message = std::move(*problem)});
        return;
    }
    if (connection_ == nullptr) {
        done(UploadFailure{.message = std::string(notConnectedAnswer)});
        return;
    }
    // The bytes are moved into the pieces here, so any check on their size has to come before this
    // point.
    auto upload = std::make_shared<PictureUpload>(
        PictureUpload{.pieces = FilePieces(kind, std::move(bytes)), .progress = std::move(progress), .done = std::move(done)});
    sendPicturePiece(upload, 0);
}

// Sends one piece and leaves the rest to its reply handler, which calls this method again with the
// next index. The next piece is therefore asked for only after the server has accepted the one
// before, and the pieces go out in order.
void ChatClient::sendPicturePiece(const std::shared_ptr<PictureUpload>& upload, int64_t index) {
    request(
        upload->pieces.picturePiece(index),
        [this, upload, index](const ServerMessage& reply) {
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                upload->fail(error->message);
            } else if (const auto* uploaded = std::get_if<server::MediaUploaded>(&reply)) {
                // The stored picture ends the upload whichever piece it answers, so full progress
                // is reported here and not worked out from the index.
                upload->report(1.0);
                upload->done(uploaded->media);
            } else if (std::holds_alternative<server::Ok>(reply) && index + 1 < upload->pieces.count()) {
                // The index counts from zero, hence the added one: with 4 pieces, the ok to index
                // 0 reports 0.25 and the ok to index 2 reports 0.75. The ok to index 3 doesn't
                // come here, because 3 + 1 is not below 4.
                upload->report(static_cast<double>(index + 1) / static_cast<double>(upload->pieces.count()));
                sendPicturePiece(upload, index + 1);
            } else {
                // A plain ok to the last piece means the server kept nothing.
                upload->fail(imageNotTakenText);
            }
            // Every kind of reply has been dealt with above, an unexpected one by failing the
            // upload, so none is left over.
            return true;
        },
        [upload] {
            Log::session().info("picture upload " + upload->pieces.upload() + " ended with the connection");
            upload->fail(lostConnectionReason);
        });
}

// Prepares the picture, uploads it, and only then sets it by the identifier the server gave. A
// failure at any stage stops the ones after it. The callback must be set, since the failure paths
// here call it unchecked.
void ChatClient::useIcon(const std::function<crypto::Bytes()>& prepared, RefusalDone done) {
    crypto::Bytes bytes;
    try {
        // The preparation reports trouble by throwing. Both handlers below turn that into a text
        // for the caller, so no exception leaves this method.
        bytes = prepared();
    } catch (const PictureProblem& problem) {
        const std::string text(PictureProblem::description(problem.kind()));
        notePictureProblem(text, std::string(iconLabel));
        done(text);
        return;
    } catch (...) {
        notePictureProblem(std::string(unreadablePictureText), std::string(iconLabel));
        done(std::string(unreadablePictureText));
        return;
    }
    uploadImage(std::move(bytes), std::string(MediaInfo::icon), {}, [this, done](const UploadResult& result) {
        if (const auto* failure = std::get_if<UploadFailure>(&result)) {
            done(failure->message);
            return;
        }
        // The failure case has returned above, so the result holds the stored picture. The
        // callback is handed on, and success is reported only once the server has confirmed the
        // icon.
        setIcon(std::get<MediaInfo>(result).id, done);
    });
}

void ChatClient::setIcon(const std::optional<std::string>& media, RefusalDone done) {
    request(client::SetIcon{.media = media}, [this, done](const ServerMessage& reply) {
        if (const auto* error = std::get_if<server::Error>(&reply)) {
            if (done) {
                done(error->message);
            }
            return true;
        }
        if (const auto* icon = std::get_if<server::Icon>(&reply)) {
            // The account takes the icon from the server's reply, not from the argument, so it
            // changes only after the server has agreed.
            account_->setMyIcon(icon->media);
            if (done) {
                done(std::nullopt);
            }
            return true;
        }
        return false;
    });
}

void ChatClient::notePictureProblem(const std::string& problem, const std::string& what) {
    // The note is sent only while signed on; in any other state it is dropped, not kept for later.
    if (state_ != State::signedOn) {
        return;
    }
    send(client::NoteProblem{.kind = std::string(problemKind), .text = what + ": " + problem});
}

} // namespace velmorin
