#pragma once
// The password step of the admin panel: a sheet over the pane that says in one sentence what is about
// to happen and takes the operator's own password. `attachPasswordSheet` shows it whenever the pane's
// runner holds a pending action; Confirm sends the action with the password as typed, any other way
// of closing sends nothing. The field is emptied whenever the sheet closes.
#include "protocol/records/admin/admin_action.hpp"

#include <QDialog>

#include <functional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace velmorin {

class AdminRunner;

class AdminPasswordSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 360;

    AdminPasswordSheet(const AdminAction& action, std::function<void(const std::string& password)> confirm,
                       std::function<void()> cancel, QWidget* parent = nullptr);
    ~AdminPasswordSheet() override;

    const std::string& id() const { return id_; }
    // Closes without calling cancel: the runner took its action back itself.
    void withdraw();

protected:
    void done(int result) override;

private:
    void confirmTyped();

    std::string id_;
    std::function<void(const std::string&)> confirm_;
    std::function<void()> cancel_;
    QLineEdit* field_;
    QPushButton* confirmButton_;
    QLabel* notYet_ = nullptr;
    bool settled_ = false;
};

// Shows the sheet for the runner's pending action over `pane`, which owns it; `then` follows the
// confirmed action as it follows any other run.
void attachPasswordSheet(QWidget& pane, AdminRunner& runner, std::function<void()> then);

} // namespace velmorin
