#pragma once
// The application's style: Fusion, with the outlines of check boxes and radio buttons drawn so that
// they read on the palette in use, light or dark.
class QStyle;

namespace velmorin {

struct AppStyle {
    // A new style object for QApplication::setStyle.
    static QStyle* create();
};

} // namespace velmorin
