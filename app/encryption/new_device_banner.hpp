#pragma once
// The slim strip above the buddy list that tells of a device that has just signed on, with "Review…"
// (the devices sheet) and a close button. Closing it, or the sheet going away in any way, clears the
// session's notice, which removes the banner.
#include <QPointer>
#include <QWidget>

class QLabel;

namespace velmorin {

class Account;
class DevicesSheet;

class NewDeviceBanner : public QWidget {
    Q_OBJECT

public:
    NewDeviceBanner(Account& account, const QString& text, QWidget* parent = nullptr);

    void setText(const QString& text);
    DevicesSheet* sheet() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void review();

    Account& account_;
    QLabel* text_;
    QPointer<DevicesSheet> sheet_;
};

} // namespace velmorin
