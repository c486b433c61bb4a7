#pragma once
// The room owner's control of the backdrop, as two rows of the room settings' form: the built-in scene
// picker and the picture row (choose or replace a picture, which is prepared, uploaded and set as the
// backdrop, or go back to the built-in scene). The preview and labels follow the session's record of
// the room, so they change when the server reports the new backdrop, not when a request is answered.
#include "clientkit/pictures/remote_images.hpp"
#include "protocol/records/rooms/room_info.hpp"
#include "protocol/records/sentence.hpp"

#include <QObject>
#include <QPointer>

#include <optional>
#include <string>

class QComboBox;
class QFileDialog;
class QFormLayout;
class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace velmorin {

class RoomBackdrop;
class Rooms;
class Uploads;

class BackdropSettings : public QObject {
    Q_OBJECT

public:
    // Adds the two rows to `form`, whose widget is the settings sheet. `scene` is the built-in scene the
    // sheet will save; the picker edits it and the sheet reads it back through scene().
    BackdropSettings(Rooms& rooms, Uploads& uploads, RoomInfo room, std::string scene, QFormLayout& form,
                     RemoteImages& cache = RemoteImages::shared());

    const std::string& scene() const { return scene_; }
    // Chooses another built-in scene, as the member would in the picker.
    void setScene(const std::string& scene);

signals:
    void sceneChanged(const std::string& scene);

private:
    QWidget* pictureRow(RemoteImages& cache);
    // The room as the session knows it now, followed through a rename.
    const RoomInfo& live() const;
    void choose();
    void upload(const QString& path);
    void useBuiltIn();
    void refresh();

    Rooms& rooms_;
    Uploads& uploads_;
    RoomInfo room_;
    std::string scene_;
    std::optional<double> progress_;
    std::optional<Sentence> problem_;

    QWidget* sheet_;
    QLabel* pickerLabel_;
    QComboBox* picker_;
    RoomBackdrop* preview_ = nullptr;
    QLabel* waiting_ = nullptr;
    QPushButton* chooseButton_ = nullptr;
    QPushButton* useBuiltInButton_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* problemLabel_ = nullptr;
    QLabel* hint_ = nullptr;
    QPointer<QFileDialog> chooser_;
};

} // namespace velmorin
