#pragma once
// The sheet in which the people who run a room change its name, topic, category, backdrop and lock,
// decide who may come in, and delete it. The owner and operators may rename, make co-owners and
// delete; everyone else who reaches the sheet gets the rest. Requests go out under the room's current
// name as the session knows it, so a Save after a rename whose update failed updates the renamed room.
// It follows the room while open: a field the member left as it was takes the server's new value, so
// Save sends back nothing the member didn't change.
#include "app/frame/follows_room.hpp"
#include "app/frame/server_capabilities.hpp"
#include "app/rooms/room_settings_rules.hpp"
#include "protocol/records/rooms/room_info.hpp"

#include <QDialog>
#include <QPointer>

#include <optional>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace velmorin {

class Account;
class BackdropSettings;
class CategoryPicker;
class Operators;
class Rooms;
class Uploads;

class RoomSettingsSheet : public QDialog, public FollowsRoom {
    Q_OBJECT

public:
    struct Models {
        Rooms& rooms;
        Account& account;
        Operators& operators;
        Uploads& uploads;
        ServerCapabilities server;
    };

    RoomSettingsSheet(Models models, RoomInfo room, QWidget* parent = nullptr);
    ~RoomSettingsSheet() override;

    void save();
    // One access change for one person, under one change word.
    void change(const std::string& name, const std::string& word);
    void confirmDelete();
    void roomChanged(const RoomInfo& now) override;

    QLineEdit& nameField() const { return *name_; }
    QLineEdit& topicField() const { return *topic_; }
    QLineEdit& newNameField() const { return *newName_; }
    QCheckBox& lockedToggle() const { return *locked_; }
    QLabel& errorLine() const { return *error_; }
    QMessageBox* deleteConfirmation() const;
    CategoryPicker* categoryPicker() const { return category_; }
    // The scene Save sends.
    std::string scene() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The room as the session knows it now, under the key it went to if it was renamed.
    const RoomInfo& live() const;
    // What the fields hold now, and the fields set to these values.
    RoomSettingsRules::Fields typed() const;
    void showFields(const RoomSettingsRules::Fields& fields);
    void showError(const std::optional<Sentence>& error);
    void refreshPeople();
    void refreshAdd();

    Models models_;
    // The room as the fields the member hasn't changed show it: as opened, then as the server changed it.
    RoomInfo room_;
    const bool ownerPowers_;
    bool appeared_ = false;

    QLineEdit* name_;
    QLineEdit* topic_;
    CategoryPicker* category_ = nullptr;
    BackdropSettings* backdrop_ = nullptr;
    QComboBox* scenePicker_ = nullptr;
    QCheckBox* locked_;
    QLineEdit* newName_;
    QPushButton* allow_;
    QPushButton* makeCoOwner_ = nullptr;
    QLabel* addNotYet_;
    QVBoxLayout* lists_;
    QLabel* error_;
    QPointer<QMessageBox> confirmation_;
};

} // namespace velmorin
