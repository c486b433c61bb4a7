#pragma once
// The panel where the member picks how others see them: an emoji from the grid, any emoji typed in,
// or, when the server takes buddy icons, a small picture. Pictures are decoded and prepared off the
// main thread; the panel stays open while one uploads so that progress and problems stay visible.
#include "app/frame/server_capabilities.hpp"

#include <QFrame>
#include <QImage>
#include <QPointer>

#include <exception>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace velmorin {

class Account;
class IconCropView;

class AvatarIcon;
class BusySpinner;
class Uploads;

class AvatarPicker : public QFrame {
    Q_OBJECT

public:
    // What the panel shows and asks: the member's avatar and icon, and the server's pieces of pictures.
    struct Models {
        Account& account;
        Uploads& uploads;
        ServerCapabilities server;
    };

    explicit AvatarPicker(Models models, QWidget* parent = nullptr);

    // What the open panel chose; public so that tests can hand a file over without the panel.
    void pictureChosen(const QString& path);
    bool uploading() const { return uploading_; }
    const std::optional<QString>& problem() const { return problem_; }

private:
    QWidget* makeChoiceFace();
    QWidget* makeCropFace();
    void refresh();
    void useEmoji(const std::string& emoji);
    void choosePicture();
    void upload(std::function<QByteArray()> prepare);
    void startUpload(QByteArray bytes, std::exception_ptr failure);

    Models models_;
    QStackedLayout* faces_;
    std::vector<QPushButton*> cells_;
    QLineEdit* custom_;
    QPushButton* use_;
    QLabel* useNotYet_;
    QWidget* iconSection_;
    AvatarIcon* currentIcon_;
    QPushButton* pictureButton_;
    QPushButton* remove_;
    BusySpinner* spinner_;
    QLabel* note_;
    QLabel* problemLine_;
    IconCropView* cropView_;
    bool uploading_ = false;
    std::optional<QString> problem_;
    struct Cropping {
        QString path;
        QImage image;
        bool animated = false;
    };
    std::optional<Cropping> cropping_;
};

} // namespace velmorin
