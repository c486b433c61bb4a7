/*
 * Derives the encryption views' fonts from the shared body style, so family and other traits
 * follow it while the titles set their own pixel size and weight.
 */
#include "app/encryption/encryption_look.hpp"

#include <QFontDatabase>

namespace velmorin::EncryptionLook {

void makeTitle2(QFont& font) {
    font.setPixelSize(17);
    font.setWeight(QFont::Bold);
}

QFont title2() {
    QFont font = TextStyles::font(TextRole::body);
    makeTitle2(font);
    return font;
}

QFont subheadline() {
    QFont font = TextStyles::font(TextRole::body);
    font.setPixelSize(11);
    font.setWeight(QFont::Bold);
    return font;
}

// Takes its size from the body font in pixels, so that font must have a pixel size.
QFont monospacedBody() {
    return TextStyles::monospaced(TextStyles::font(TextRole::body).pixelSize());
}

} // namespace velmorin::EncryptionLook
