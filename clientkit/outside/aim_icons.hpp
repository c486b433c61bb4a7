#pragma once
// Buddy icons of the outside networks: a cache of the icons they deliver, one file per icon hash
// shared by every account, and the making of the member's own icon in the small form those networks
// take (48 × 48, a GIF of at most 7,168 bytes when animated, else a JPEG of the first frame).
#include "oscar/wire/wire_error.hpp"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QObject;

namespace velmorin {

class DecodedPicture;
class RemoteImages;

namespace AIMIcons {

inline constexpr int side = 48;
inline constexpr int maximumBytes = 7168;

// The cache folder, made on first use (a failure to make it shows later as failed saves).
QString folder();
// The file of an icon hash: its bytes as lower-case hexadecimal. None for an empty hash, which would
// name the folder itself.
std::optional<QString> file(const Bytes& hash);
// The file of the hash when one is there.
std::optional<QString> cached(const Bytes& hash);
// Stores an icon a network delivered, replacing any file of that hash. Only bytes whose MD5 is the
// 16-byte hash are kept: the cache is shared by every account and network, so one server must not
// place a picture under a hash that another's buddy announces. None when refused or not written.
std::optional<QString> save(const QByteArray& data, const Bytes& hash);

// One frame redrawn at 48 × 48 onto white, stretched to fill it.
QImage redraw(const QImage& frame);
// The icon of a decoded picture: an animated GIF for two or more frames when it fits, else a JPEG of
// the first frame. None when nothing can be encoded.
std::optional<QByteArray> iconFrom(const DecodedPicture& picture);

using Made = std::function<void(std::optional<QByteArray>)>;
// Fetches and decodes the member's picture through the remote-picture rule (https only, bounded), makes
// the icon off the main thread and hands it to `done` on the receiver's thread, unless the receiver is
// gone by then.
void make(const QUrl& from, RemoteImages& images, QObject* receiver, Made done);

} // namespace AIMIcons
} // namespace velmorin
