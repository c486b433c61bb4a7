#pragma once
// What every window is drawn with: the effective colorway, whether to draw dark, and the skin in use.
// The appearance store's look is published here; until it is, windows draw the default colorway in light.
#include "app/appearance/skin_painter.hpp"
#include "protocol/packages/skins/skin_manifest.hpp"
#include "protocol/records/appearance/colorway.hpp"

#include <QFont>
#include <QObject>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QRectF;

namespace velmorin {

class AppearanceStore;
class LoadedSkin;

enum class SkinFontRole { ui, title, log };

// A skin that is loaded and ready to draw with.
struct SkinInUse {
    SkinManifest manifest;
    // The skin's font for a role at the asked size (the skin's own size when it gives one); absent
    // when the skin has no usable font for the role.
    std::function<std::optional<QFont>(SkinFontRole, double size)> font;
    // The role's font at `size` scaled by the skin's own size over 13; never bold.
    std::function<std::optional<QFont>(SkinFontRole, double size)> scaledFont;
    // The skin's pictures, one pixel to one point.
    SkinPictures pictures;
    // Paints a surface's fill and border; the skin's pictures are its own business.
    std::function<void(QPainter&, const QRectF&, const SkinSurface&)> paintSurface;

    std::optional<SkinSurface> surface(SkinSurfaceKind kind) const { return manifest.surface(kind); }
    std::optional<QFont> fontFor(SkinFontRole role, double size) const {
        return font ? font(role, size) : std::nullopt;
    }
    std::optional<QFont> scaledFontFor(SkinFontRole role, double size) const {
        return scaledFont ? scaledFont(role, size) : std::nullopt;
    }
    QImage picture(const std::string& path) const { return pictures ? pictures(path) : QImage(); }
};

struct Look {
    Colorway colorway = Colorway::velmorin();
    bool isDark = false;
    std::shared_ptr<const SkinInUse> skin;
};

// The one current look of the process. Main thread only.
class LookSource : public QObject {
    Q_OBJECT

public:
    static LookSource& shared();

    const Look& look() const { return look_; }
    void setLook(Look look);

signals:
    void changed();

private:
    Look look_;
};

// The look the store describes now: its colorway, whether it draws dark, and its loaded skin.
Look lookOf(const AppearanceStore& store);
// The skin as the windows draw with it; its fonts come from the loaded skin.
std::shared_ptr<const SkinInUse> skinInUse(const std::shared_ptr<LoadedSkin>& skin);
// Publishes the store's look now and on every change of its record, the desktop's darkness or its
// skin, for as long as `context` lives.
void publishLooks(AppearanceStore& store, QObject* context);

} // namespace velmorin
