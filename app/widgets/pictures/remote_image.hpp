#pragma once
// The one view through which a window shows a picture at an address: a placeholder of the caller's
// choosing stands until the picture is there (and for good when it can't be loaded), and gives the view
// its size; the picture, animated or still, is drawn into the placeholder's bounds over it.
#include "app/widgets/pictures/picture_canvas.hpp"
#include "clientkit/pictures/remote_images.hpp"

#include <QUrl>
#include <QWidget>

#include <optional>

namespace velmorin {

class PictureRequests;

class RemoteImage : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of `placeholder`. Addresses go through the cache's checks; an absent address
    // shows the placeholder alone and loads nothing.
    RemoteImage(std::optional<QUrl> url, PictureFit fit, QWidget* placeholder, QWidget* parent = nullptr,
                RemoteImages& cache = RemoteImages::shared());

    // A new address drops the old picture at once: the new one shows when cached, else when it loads.
    void setUrl(std::optional<QUrl> url);
    const std::optional<QUrl>& url() const { return url_; }
    QWidget* placeholder() const { return placeholder_; }
    // The picture being shown, or null while waiting (or for good after a failed load).
    const RemoteImages::Picture& picture() const { return picture_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The picture shown has changed (appeared, or gone with its address).
    void pictureChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class PictureLayer;
    void display(RemoteImages::Picture picture);

    std::optional<QUrl> url_;
    PictureFit fit_;
    QWidget* placeholder_;
    PictureLayer* layer_;
    PictureRequests* requests_;
    RemoteImages::Picture picture_;
};

} // namespace velmorin
