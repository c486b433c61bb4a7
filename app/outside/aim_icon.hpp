#pragma once
// An outside buddy's square icon, drawn from the icon file the connection found for it, or the
// placeholder emoji in its place. The files come from outside servers: only GIF, JPEG, PNG and BMP are
// decoded, within the decoding bounds and off the main thread, and a bounded number of decoded icons is
// kept; a file that is anything else leaves the placeholder.
#include "oscar/session/aim_values.hpp"

#include <QWidget>

#include <memory>
#include <optional>

namespace velmorin {

class DecodedPicture;

namespace AIMIconPictures {
// The largest icon file read.
inline constexpr qint64 mostBytes = 256 * 1024;
// The decoded bytes of icons kept; the least recently drawn go first.
inline constexpr qint64 keptBytes = 32 * 1024 * 1024;
// The decoded icon of the file when it is at hand. Otherwise it is decoded off the main thread, and
// `view` (when given and still there) repaints once it is; a file that can't be used stays refused.
std::shared_ptr<const DecodedPicture> picture(const QString& path, QWidget* view);
// Draws the icon (or its placeholder) into `box`; an animated icon asks `view` to repaint at its next frame.
void paint(QPainter& painter, const QRectF& box, const std::optional<QString>& file, const OSCARBuddy* buddy,
           QWidget* view);
} // namespace AIMIconPictures

class AIMIcon : public QWidget {
    Q_OBJECT

public:
    AIMIcon(std::optional<QString> file, std::optional<OSCARBuddy> buddy, int size,
            QWidget* parent = nullptr);

    void setFile(std::optional<QString> file);
    void setBuddy(std::optional<OSCARBuddy> buddy);
    const std::optional<QString>& file() const { return file_; }
    // Whether a picture is drawn rather than the placeholder; asks for it when it isn't decoded yet.
    bool showsPicture();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> file_;
    std::optional<OSCARBuddy> buddy_;
    int size_;
};

} // namespace velmorin
