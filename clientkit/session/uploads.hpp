#pragma once
// Pictures for the server: sent over the chat connection in pieces, one tagged request at a time,
// until the server answers with the stored picture. The buddy icon, a room's backdrop and props go
// this way; a picture that could not be prepared is noted for the operators.
#include "clientkit/session/session_state.hpp"
#include "crypto/bytes.hpp"
#include "protocol/records/media/media_info.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace velmorin {

class ChatClient;

class Uploads {
public:
    using UploadResult = std::variant<MediaInfo, UploadFailure>;
    using UploadDone = std::function<void(const UploadResult& result)>;
    // A fraction from 0 to 1 of the pieces the server has taken.
    using UploadProgress = std::function<void(double fraction)>;

    static constexpr std::string_view imageNotTakenText = "The server didn't take the image.";
    static constexpr std::string_view emptyImageText = "That image is empty.";

    explicit Uploads(ChatClient& session);
    ~Uploads();

    // Sends a prepared picture in pieces, one at a time; `progress` runs after each piece the server
    // takes. Ends with the stored picture or a failure, also when the connection is lost.
    void uploadImage(crypto::Bytes bytes, const std::string& kind, UploadProgress progress, UploadDone done);
    // Tells the operators that a picture ("Icon", "Prop", "Backdrop") could not be prepared.
    void notePictureProblem(const std::string& problem, const std::string& what);

private:
    struct PictureUpload;
    void sendPicturePiece(const std::shared_ptr<PictureUpload>& upload, int64_t index);

    ChatClient& session_;
};

} // namespace velmorin
