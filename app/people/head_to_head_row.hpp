#pragma once
// The member's game records against another member, one line per app with a trophy, in the other
// member's profile. It loads them each time it appears; a failed load shows nothing.
#include "protocol/records/apps/app_records.hpp"

#include <QWidget>

#include <string>
#include <vector>

class QVBoxLayout;

namespace velmorin {

class Apps;

class HeadToHeadRow : public QWidget {
    Q_OBJECT

public:
    HeadToHeadRow(Apps& apps, std::string name, QWidget* parent = nullptr);

    const std::vector<AppRecords>& records() const { return records_; }
    // Asks for the records again; the answer replaces them whole.
    void load();

signals:
    void loaded();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showRecords(std::vector<AppRecords> records);

    Apps& apps_;
    std::string name_;
    std::vector<AppRecords> records_;
    // Loaded once on first showing: moving the row into a rebuilt page shows it again.
    bool requested_ = false;
    QVBoxLayout* rows_;
};

} // namespace velmorin
