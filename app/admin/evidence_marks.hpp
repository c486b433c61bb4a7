#pragma once
// The evidence mark of one reported line, made from the line's verdict alone. Without a verdict it
// is hidden and takes no room.
#include <QWidget>

#include <optional>

namespace velmorin {

class EvidenceCheck : public QWidget {
    Q_OBJECT

public:
    explicit EvidenceCheck(std::optional<bool> verified, QWidget* parent = nullptr);
};

} // namespace velmorin
