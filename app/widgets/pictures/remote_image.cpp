#include "app/widgets/pictures/remote_image.hpp"

#include "app/widgets/pictures/picture_requests.hpp"

#include <QPainter>

namespace velmorin {

// Lies over the placeholder and draws the picture; clicks pass through to what lies beneath.
class RemoteImage::PictureLayer : public QWidget {
public:
    explicit PictureLayer(RemoteImage& image) : QWidget(&image), image_(image) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (const auto& picture = image_.picture_) {
            QPainter painter(this);
            drawPicture(painter, rect(), *picture, image_.fit_, *this);
        }
    }

private:
    RemoteImage& image_;
};

RemoteImage::RemoteImage(std::optional<QUrl> url, PictureFit fit, QWidget* placeholder, QWidget* parent,
                         RemoteImages& cache)
    : QWidget(parent), fit_(fit), placeholder_(placeholder), layer_(nullptr),
      requests_(new PictureRequests(cache, this)) {
    placeholder_->setParent(this);
    layer_ = new PictureLayer(*this);
    layer_->raise();
    setSizePolicy(placeholder_->sizePolicy());
    // Only the picture for the address shown now is taken; a late answer for an earlier one is dropped.
    connect(requests_, &PictureRequests::arrived, this, [this](const QUrl& address) {
        if (url_ == address) {
            display(requests_->picture(address));
        }
    });
    setUrl(std::move(url));
}

void RemoteImage::setUrl(std::optional<QUrl> url) {
    if (url != url_) {
        // A failed address is tried again only when it comes back as a new address.
        requests_->forgetFailures();
    }
    url_ = std::move(url);
    display(url_ ? requests_->picture(*url_) : nullptr);
}

void RemoteImage::display(RemoteImages::Picture picture) {
    const bool changed = picture != picture_;
    picture_ = std::move(picture);
    // In fill mode the placeholder stays beneath the picture, which covers it.
    placeholder_->setVisible(!(picture_ && fit_ == PictureFit::fit));
    layer_->update();
    if (changed) {
        emit pictureChanged();
    }
}

QSize RemoteImage::sizeHint() const {
    return placeholder_->sizeHint();
}

QSize RemoteImage::minimumSizeHint() const {
    return placeholder_->minimumSizeHint();
}

void RemoteImage::resizeEvent(QResizeEvent*) {
    placeholder_->setGeometry(rect());
    layer_->setGeometry(rect());
}

} // namespace velmorin
