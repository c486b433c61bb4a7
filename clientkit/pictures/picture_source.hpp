#pragma once
// A picture to read: a file the member chose, or bytes in memory (a download, a test fixture). Each
// pass over it opens a fresh reader, so one pass can read sizes and another the pixels.
#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QString>

#include <memory>
#include <variant>

namespace velmorin {

// A reader over one source; it owns the buffer it reads from.
class OpenedPicture {
public:
    explicit OpenedPicture(const QString& path);
    explicit OpenedPicture(const QByteArray& bytes);
    OpenedPicture(const OpenedPicture&) = delete;
    OpenedPicture& operator=(const OpenedPicture&) = delete;

    QImageReader& reader() { return reader_; }
    // The number of images in the source, at least 1.
    int imageCount();

private:
    QBuffer buffer_;
    QImageReader reader_;
};

class PictureSource {
public:
    static PictureSource file(QString path) { return PictureSource(std::move(path)); }
    static PictureSource bytes(QByteArray bytes) { return PictureSource(std::move(bytes)); }

    // A reader at the first image, or nothing when no image format recognises the content. The
    // format comes from the content, never from the file name.
    std::unique_ptr<OpenedPicture> open() const;
    // The raw bytes; empty when the file cannot be read.
    QByteArray contents() const;

private:
    explicit PictureSource(std::variant<QString, QByteArray> where) : where_(std::move(where)) {}
    std::variant<QString, QByteArray> where_;
};

} // namespace velmorin
