#pragma once
// An outside buddy's square icon, drawn from the icon file the connection found for it, or the
// placeholder emoji in its place. The files come from outside servers: only GIF, JPEG, PNG and BMP are
// decoded, within the decoding bounds, and a file that is anything else leaves the placeholder.
#include "oscar/session/aim_values.hpp"

#include <QWidget>

#include <memory>
#include <optional>

namespace velmorin {

class DecodedPicture;

namespace AIMIconPictures {
// The largest icon file read.
inline constexpr qint64 mostBytes = 256 * 1024;
// Whether the bytes are one of the four picture formats an icon may be.
bool allowedFormat(const QByteArray& bytes);
// The decoded file, kept by path (a file is named by its content's hash); none when it cannot be used.
std::shared_ptr<const DecodedPicture> load(const QString& path);
// Draws the icon (or its placeholder) into `box`; an animated icon asks `view` to repaint at its next frame.
void paint(QPainter& painter, const QRectF& box, const std::optional<QString>& file, const OSCARBuddy* buddy,
           QWidget* view);
} // namespace AIMIconPictures

class AIMIcon : public QWidget {
    Q_OBJECT

public:
    AIMIcon(std::optional<QString> file, std::optional<OSCARBuddy> buddy, int size, QWidget* parent = nullptr);

    void setFile(std::optional<QString> file);
    void setBuddy(std::optional<OSCARBuddy> buddy);
    const std::optional<QString>& file() const { return file_; }
    // Whether a picture is drawn rather than the placeholder.
    bool showsPicture() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<QString> file_;
    std::optional<OSCARBuddy> buddy_;
    int size_;
};

} // namespace velmorin
