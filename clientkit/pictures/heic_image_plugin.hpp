#pragma once
// Reads HEIC photographs (the primary image) through libheif so that every picture reader in the
// process understands them. libheif applies the container's rotation and mirroring itself, so the
// handler reports no transformation of its own. Read-only. Nothing is decoded whose declared size,
// or any canvas the file's boxes ask for, is beyond the readers' allocation limit.
#include <QImageIOHandler>
#include <QImageIOPlugin>

#include <memory>

namespace velmorin {

class HeicImageHandler : public QImageIOHandler {
public:
    HeicImageHandler();
    ~HeicImageHandler() override;

    bool canRead() const override;
    bool read(QImage* image) override;
    QVariant option(ImageOption option) const override;
    bool supportsOption(ImageOption option) const override;

    // True when the device's next bytes start a HEIC file; nothing is consumed.
    static bool canRead(QIODevice* device);

private:
    struct Decoder;
    bool load() const;
    // Whether what the file declares may be decoded at all: checked before the decoder allocates.
    bool fitsBeforeDecoding() const;
    mutable std::unique_ptr<Decoder> decoder_;
};

class HeicImagePlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "heic_image_plugin.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format = QByteArray()) const override;
};

} // namespace velmorin
