#pragma once
// The sheet in which the member chooses what their avatar wears in every room: up to three props, each
// an emoji or a wardrobe picture, at a spot around the avatar and a size. The edits stay in the sheet
// until Wear sends them in one message; Cancel drops them. When the server keeps pictures, the lower
// half is the wardrobe (wardrobe_section.cpp): the member's pictures to put on or remove, and a picture
// of their own to prepare, name, upload and save.
#include "app/frame/server_capabilities.hpp"
#include "app/rooms/props_sheet_rules.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "clientkit/pictures/remote_images.hpp"
#include "protocol/records/rooms/wardrobe_item.hpp"

#include <QByteArray>
#include <QDialog>
#include <QImage>
#include <QPointer>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QFileDialog;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace velmorin {

class PictureRequests;
class Rooms;
class Uploads;
class WardrobeUpload;

class PropsSheet : public QDialog {
    Q_OBJECT

public:
    struct Models {
        Rooms& rooms;
        Uploads& uploads;
        ServerCapabilities server;
    };

    // A picture of the member's own, prepared and waiting to be saved.
    struct NewProp {
        QByteArray data;
        // The first frame of the prepared bytes; null when they decode to nothing.
        QImage preview;
        std::string name;
        std::string emoji;
    };

    explicit PropsSheet(Models models, QWidget* parent = nullptr,
                        RemoteImages& cache = RemoteImages::shared());
    ~PropsSheet() override;

    const std::vector<PropSlot>& editedSlots() const { return slots_; }
    // Puts a prop into a new slot at the first free spot; nothing once three are filled.
    void add(Prop prop);
    // Prepares the picture file the member chose, off the main thread; public so that tests can hand a
    // file over without the chooser.
    void choose(const QString& path);
    // Uploads the new picture and saves it to the wardrobe.
    void upload();
    // Sends the slots as the worn props and closes.
    void wear();

    bool preparing() const { return preparing_; }
    const std::optional<NewProp>& newProp() const { return newProp_; }
    const std::optional<double>& progress() const { return progress_; }
    const std::optional<Sentence>& problem() const { return problem_; }
    const std::optional<Sentence>& note() const { return note_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A text field whose text is cut by `cut` as it is typed or pasted; `keep` stores what stays.
    QLineEdit* cutField(const QString& placeholder, const char* objectName,
                        std::string (*cut)(std::string_view), std::function<void(const std::string&)> keep,
                        QWidget* parent);
    // A field that holds one emoji: large, and in the desktop's colour face.
    static void showsEmoji(QLineEdit& field);
    bool withWardrobe() const;
    QWidget* makeSuggestions();
    QWidget* slotRow(std::size_t index);
    // One height for every slot row, an emoji's or a picture's.
    int slotRowHeight() const;
    // The rows and the suggestions share room enough for whichever shows most, so the sheet keeps
    // its size while props are put on and taken off.
    void holdDressingHeight();
    void rebuildSlots();
    void refreshSpots();
    void refresh();

    // The wardrobe section (wardrobe_section.cpp).
    QWidget* makeWardrobeSection();
    QWidget* makeNewPropRow();
    QWidget* wardrobeCell(const WardrobeItem& item);
    void rebuildWardrobe();
    void refreshWardrobe();
    void openChooser();
    void prepared(int choice, const QString& path, const QByteArray& bytes,
                  const std::optional<Sentence>& shown, const std::string& reported);
    void removeFromWardrobe(const std::string& media);

    Models models_;
    RemoteImages& cache_;
    PictureRequests* requests_;
    std::vector<PropSlot> slots_;
    bool preparing_ = false;
    // Counts the files chosen: only the last one's preparation is taken.
    int choices_ = 0;
    std::optional<NewProp> newProp_;
    std::optional<double> progress_;
    std::optional<Sentence> problem_;
    std::optional<Sentence> note_;
    QPointer<WardrobeUpload> upload_;
    QPointer<QFileDialog> chooser_;

    QWidget* dressing_;
    QVBoxLayout* slotRows_;
    std::vector<QComboBox*> spotPickers_;
    QWidget* suggestions_;
    QLabel* hint_;
    QWidget* wardrobe_;
    QPushButton* addPicture_;
    QWidget* newPropRow_;
    QLabel* preview_;
    QLineEdit* name_;
    QLineEdit* standIn_;
    QProgressBar* progressBar_;
    QPushButton* save_;
    QLabel* emptyHint_;
    QScrollArea* grid_;
    QGridLayout* cells_;
    QLabel* noteLine_;
    QLabel* problemLine_;
    QPushButton* takeOff_;
    QPushButton* wear_;
};

} // namespace velmorin
