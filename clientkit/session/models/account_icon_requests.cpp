// The buddy icon: prepared, uploaded in pieces (Uploads), then set; or cleared.
#include "clientkit/logging/log.hpp"
#include "clientkit/session/models/account.hpp"
#include "clientkit/session/records/picture_problem.hpp"
#include "clientkit/session/request_support.hpp"
#include "clientkit/session/session_messages.hpp"
#include "clientkit/session/uploads.hpp"
#include "protocol/records/outside_bytes.hpp"

#include <utility>
#include <variant>

namespace velmorin {
namespace {

constexpr std::string_view iconLabel = "Icon";

} // namespace

// Runs `prepared` at once, before returning, and uploads only if it gave bytes. `done` is called
// here without a check, so it must be callable, while setIcon accepts an empty one.
void Account::useIcon(const std::function<crypto::Bytes()>& prepared, RefusalDone done) {
    crypto::Bytes bytes;
    try {
        bytes = prepared();
    } catch (const PictureProblem& problem) {
        const std::string text(PictureProblem::description(problem.kind()));
        session_.uploads().notePictureProblem(text, std::string(iconLabel));
        done(Sentence::words(text));
        return;
    } catch (const std::exception& error) {
        // The exception's own text goes to the log only; the member and the note get the general
        // sentence.
        Log::session().error(std::string("couldn't prepare the icon: ") + error.what());
        session_.uploads().notePictureProblem(std::string(unreadablePictureText), std::string(iconLabel));
        done(Sentence::words(unreadablePictureText));
        return;
    } catch (...) {
        // Catches what is not a std::exception, which carries no text to log, so that nothing
        // thrown by `prepared` reaches the caller.
        Log::session().error("couldn't prepare the icon: an unknown error");
        session_.uploads().notePictureProblem(std::string(unreadablePictureText), std::string(iconLabel));
        done(Sentence::words(unreadablePictureText));
        return;
    }
    session_.uploads().uploadImage(std::move(bytes), std::string(MediaInfo::icon), {},
                                   [this, done](const Uploads::UploadResult& result) {
                                       if (const auto* failure = std::get_if<UploadFailure>(&result)) {
                                           done(Sentence::said(failure->message));
                                           return;
                                       }
                                       // The upload by itself changes no icon. Its id goes on to
                                       // setIcon, and `done` with it, so success is reported only
                                       // once the server has set the icon.
                                       setIcon(std::get<MediaInfo>(result).id, done);
                                   });
}

void Account::setIcon(const std::optional<std::string>& media, RefusalDone done) {
    // The icon picker waits for `done`: a lost connection must end that wait too.
    session_.request(
        client::SetIcon{.media = media},
        [this, done](const ServerMessage& reply) {
            // A refusal leaves the stored icon as it was, since nothing is written before the
            // answer.
            if (const auto* error = std::get_if<server::Error>(&reply)) {
                if (done) {
                    done(refusalSaid(*error));
                }
                return Reply::taken;
            }
            if (const auto* icon = std::get_if<server::Icon>(&reply)) {
                // Stores what the server answered, not the id that was asked for, and through
                // setMyIcon also tells the outside networks.
                setMyIcon(icon->media);
                if (done) {
                    // An empty refusal means success.
                    done(std::nullopt);
                }
                return Reply::taken;
            }
            return Reply::unexpected;
        },
        lostHandler(done));
}

} // namespace velmorin
