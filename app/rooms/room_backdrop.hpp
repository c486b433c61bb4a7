#pragma once
// A room's backdrop: the owner's uploaded picture filling the area over the room's built-in scene,
// which shows while the picture loads, when it can't be loaded and when there is none; with a badge at
// the bottom trailing corner while the picture waits for an operator's approval.
#include "clientkit/pictures/remote_images.hpp"
#include "protocol/records/rooms/room_info.hpp"

#include <QUrl>
#include <QWidget>

#include <optional>

namespace velmorin {

class RemoteImage;

class RoomBackdrop : public QWidget {
    Q_OBJECT

public:
    // The badge's words, which speak to the owner: only they see a picture waiting for approval.
    static constexpr std::string_view pendingText = "Only you see this until an operator approves it";

    explicit RoomBackdrop(RoomInfo info, QWidget* parent = nullptr,
                          RemoteImages& cache = RemoteImages::shared());

    void setInfo(RoomInfo info);
    const RoomInfo& info() const { return info_; }
    RemoteImage& image() const { return *image_; }

    // The address of the room's uploaded picture; absent when there is none or it doesn't parse.
    static std::optional<QUrl> pictureAddress(const RoomInfo& info);

    QSize sizeHint() const override { return {480, 300}; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class PendingBadge;
    void placeBadge();

    RoomInfo info_;
    RemoteImage* image_;
    PendingBadge* badge_;
};

} // namespace velmorin
