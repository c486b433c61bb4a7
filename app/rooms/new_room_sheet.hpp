#pragma once
// The sheet in which a member makes a room of their own: a name, a topic, a built-in backdrop and, on
// servers with topic rooms, the category. It states the service's limits and leaves them to the
// server; once the room is made it opens the room's window, whose room the server's answer fills.
#include "app/frame/server_capabilities.hpp"
#include "clientkit/session/window_opening.hpp"

#include <QDialog>

#include <functional>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmorin {

class CategoryPicker;
class Rooms;

class CreateRoomSheet : public QDialog {
    Q_OBJECT

public:
    struct Models {
        Rooms& rooms;
        ServerCapabilities server;
        // Opens the room window under a room key, as the answer says (MemberRequest).
        std::function<void(const std::string& key, WindowOpening opening)> openRoom;
    };

    explicit CreateRoomSheet(Models models, QWidget* parent = nullptr);

    void create();

    QLineEdit& nameField() const { return *name_; }
    QLineEdit& topicField() const { return *topic_; }
    QComboBox& backdropPicker() const { return *scene_; }
    CategoryPicker* categoryPicker() const { return categoryPicker_; }
    QLabel& categoryNote() const { return *note_; }
    QPushButton& createButton() const { return *create_; }
    QLabel& errorLine() const { return *error_; }

private:
    void refresh();

    Models models_;
    std::string category_;

    QLineEdit* name_;
    QLineEdit* topic_;
    CategoryPicker* categoryPicker_ = nullptr;
    QComboBox* scene_;
    QLabel* note_;
    QLabel* error_;
    QPushButton* create_;
    QLabel* notYet_ = nullptr;
};

} // namespace velmorin
