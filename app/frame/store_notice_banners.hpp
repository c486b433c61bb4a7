#pragma once
// The strips at the top of the main window that tell the member of the files the app keeps (changes that
// can't be saved, chat logs behind, settings set aside), whatever the window shows under them: one strip
// a notice, each with a button that closes it until its cause changes.
#include <QWidget>

class QVBoxLayout;

namespace velmorin {

class StoreNotices;

class StoreNoticeBanners : public QWidget {
    Q_OBJECT

public:
    explicit StoreNoticeBanners(StoreNotices& notices, QWidget* parent = nullptr);

private:
    void refresh();

    StoreNotices& notices_;
    QVBoxLayout* strips_;
};

} // namespace velmorin
