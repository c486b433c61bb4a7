/*
 * Makes the appearance store's colorway, darkness and skin the one look that windows draw with. A
 * store signal runs the publishing function, which builds a whole new Look with lookOf and hands
 * it to LookSource, whose changed signal tells the listeners. Loaded skins are wrapped in
 * functions, so drawing code needn't know LoadedSkin.
 */
#include "app/appearance/look.hpp"

#include "clientkit/appearance/appearance_store.hpp"
#include "clientkit/appearance/loaded_skin.hpp"

namespace velmorin {

LookSource& LookSource::shared() {
    // Never deleted, so it is still there for widgets destroyed late at exit.
    static LookSource* source = new LookSource;
    return *source;
}

void LookSource::setLook(Look look) {
    // Stored before the signal, so a listener that calls look() gets the new one.
    look_ = std::move(look);
    emit changed();
}

namespace {

LoadedSkin::FontRole roleOf(SkinFontRole role) {
    switch (role) {
    case SkinFontRole::ui:
        return LoadedSkin::FontRole::ui;
    case SkinFontRole::title:
        return LoadedSkin::FontRole::title;
    case SkinFontRole::log:
        return LoadedSkin::FontRole::log;
    }
    return LoadedSkin::FontRole::ui;
}

} // namespace

std::shared_ptr<const SkinInUse> skinInUse(const std::shared_ptr<LoadedSkin>& skin) {
    if (!skin) {
        return nullptr;
    }
    auto inUse = std::make_shared<SkinInUse>();
    inUse->manifest = skin->manifest();
    // Each function shares ownership of the loaded skin, keeping it alive as long as the
    // SkinInUse.
    inUse->font = [skin](SkinFontRole role, double size) { return skin->font(roleOf(role), size); };
    inUse->scaledFont = [skin](SkinFontRole role, double size) {
        return skin->scaledFont(roleOf(role), size);
    };
    inUse->pictures = [skin](const std::string& path) {
        const auto picture = skin->image(path);
        return picture ? picture->image : QImage();
    };
    // Captures a copy of the pictures function, not inUse: an object holding a shared pointer to
    // itself would never be freed.
    inUse->paintSurface = [pictures = inUse->pictures](QPainter& painter, const QRectF& frame,
                                                       const SkinSurface& surface) {
        SkinPainter::paintSurface(painter, frame, surface, pictures);
    };
    return inUse;
}

Look lookOf(const AppearanceStore& store) {
    // Each call makes a new SkinInUse, so even an unchanged skin gets a new object, and
    // skinGround, which goes by address, measures it again.
    return Look{.colorway = store.colorway(), .isDark = store.isDark(), .skin = skinInUse(store.skin())};
}

void publishLooks(AppearanceStore& store, QObject* context) {
    const auto publish = [&store] { LookSource::shared().setLook(lookOf(store)); };
    QObject::connect(&store, &AppearanceStore::appearanceChanged, context, publish);
    QObject::connect(&store, &AppearanceStore::systemDarkChanged, context, publish);
    QObject::connect(&store, &AppearanceStore::skinChanged, context, publish);
    publish();
}

} // namespace velmorin
