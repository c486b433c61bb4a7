#pragma once
// What the locker holds, in one caption line, and, where the server has a gallery and the view is
// asked for it, a row per locker item to share it in the gallery or take the share back. Follows the
// locker's changes; adds no margin of its own, so it sits in the layout of the view that holds it.
#include "protocol/records/sentence.hpp"

#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QMessageBox;
class QPushButton;
class QVBoxLayout;

namespace velmorin {

class LockerSync;
struct LockerItem;

class LockerSummary : public QWidget {
    Q_OBJECT

public:
    LockerSummary(LockerSync& locker, bool showGallery, QWidget* parent = nullptr);

    // The share question open now, if any (tests answer it).
    QMessageBox* shareQuestion() const { return question_; }

private:
    void refresh();
    void rebuildRows();
    void askToShare(const LockerItem& item);

    LockerSync& locker_;
    bool showGallery_;
    std::optional<Sentence> shareProblem_;
    QLabel* line_;
    QLabel* problem_;
    QWidget* gallery_;
    QVBoxLayout* section_;
    QWidget* rows_ = nullptr;
    QLabel* shareProblemLine_;
    QPushButton* link_;
    QMessageBox* question_ = nullptr;
};

} // namespace velmorin
