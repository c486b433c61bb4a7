#pragma once
// The strip across the top of the buddy list: the member's avatar (which opens the avatar picker),
// their name and number, and the status line that opens the status menu.
#include "app/buddylist/avatar_picker.hpp"
#include "app/buddylist/my_header_rules.hpp"

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace velmorin {

class AvatarIcon;
class SentenceLabel;

class MyHeader : public QWidget {
    Q_OBJECT

public:
    using FactsSource = std::function<MyStatusFacts()>;
    // The avatar picker's models are the header's: the member's account, and what its picker needs. What
    // the status menu asks for goes to `perform`.
    MyHeader(AvatarPicker::Models models, PerformCommand perform, FactsSource facts,
             QWidget* parent = nullptr);

    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitStatus();
    void applyInk();
    void showStatusMenu();
    void showAvatarPicker();

    AvatarPicker::Models models_;
    PerformCommand perform_;
    FactsSource facts_;
    QToolButton* avatar_;
    AvatarIcon* avatarIcon_;
    SentenceLabel* name_;
    QToolButton* status_;
    // The status line whole, before it is cut to the header's width.
    QString statusLine_;
};

} // namespace velmorin
