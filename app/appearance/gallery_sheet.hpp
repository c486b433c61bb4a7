#pragma once
// The sheet a gallery link opens: it looks the share up, shows what it is (name, a preview for a
// skin, who shared and made it, whether the locker holds it already), gets it into the locker, from
// where every device of the member installs it, and reports it to the operators.
#include "protocol/records/media/gallery_item.hpp"
#include "protocol/records/sentence.hpp"

#include <QDialog>

#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace velmorin {

class LockerSync;
class Operators;

class GallerySheet : public QDialog {
    Q_OBJECT

public:
    GallerySheet(LockerSync& locker, Operators& operators, std::string share, QWidget* parent = nullptr);

    const std::string& share() const { return share_; }
    const std::optional<GalleryItem>& item() const { return item_; }
    // The report question, while it is open (tests answer it).
    QDialog* reportQuestion() const { return reportQuestion_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void lookUp();
    void rebuild();
    void fill();
    void getIt();
    void askToReport();
    void report(const QString& typed);

    LockerSync& locker_;
    Operators& operators_;
    std::string share_;
    std::optional<GalleryItem> item_;
    std::optional<Sentence> problem_;
    bool busy_ = false;
    bool reported_ = false;
    QWidget* content_ = nullptr;
    QVBoxLayout* column_ = nullptr;
    QDialog* reportQuestion_ = nullptr;
};

} // namespace velmorin
