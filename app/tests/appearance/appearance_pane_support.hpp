#pragma once
// What the Appearance pane and skin picker tests share: the scratch skins and packs folders and the
// shared appearance store of the skin fixture, skin packages zipped by the zip tool, and finding the
// alerts and colour dialogs the views open.
//
// The widgets application must be made before the fixtures' own Gui application: this header is
// included first, and it includes the window tests' support before the fixtures.
#include "app/tests/app_test_support.hpp"

#include "clientkit/tests/appearance/appearance_fixtures.hpp"

#include <QAbstractButton>
#include <QColorDialog>
#include <QMessageBox>

namespace velmorin::testing {

class AppearanceViews : public SkinFixture {
protected:
    // A package of a skin with an optional author, preview and extra manifest fields.
    std::filesystem::path skinPackage(const QString& id, const QString& name, const QString& extra = {},
                                      const QByteArray& preview = {}) const {
        std::map<QString, QByteArray> files{{QStringLiteral("skin.json"), skinJSON(id, name, extra)}};
        if (!preview.isEmpty()) {
            files[QStringLiteral("preview.png")] = preview;
        }
        return zipSkin(id + QStringLiteral("-") + QString::number(++made_) + QStringLiteral(".velskin"),
                       files);
    }
    static QString path(const std::filesystem::path& file) { return QString::fromStdString(file.string()); }

private:
    mutable int made_ = 0;
};

// A skin's colour section giving only a dark palette: the skin is always dark.
inline QString darkColors(const Palette& palette) {
    return QStringLiteral(R"(,"colorway":{"dark":%1})").arg(paletteJSON(palette));
}

template <class T> T* shownWindow(const QString& name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->objectName() == name && window->isVisible()) {
            if (auto* found = qobject_cast<T*>(window)) {
                return found;
            }
        }
    }
    return nullptr;
}

// Clicks the well and picks the colour in the dialog it opens.
inline void pickColor(QAbstractButton& well, const QColor& color) {
    well.click();
    QColorDialog* dialog = nullptr;
    ASSERT_TRUE(eventually(
        [&] { return (dialog = shownWindow<QColorDialog>(QStringLiteral("colorDialog"))) != nullptr; }));
    ASSERT_FALSE(dialog->testOption(QColorDialog::ShowAlphaChannel));
    dialog->setCurrentColor(color);
    dialog->accept();
}

} // namespace velmorin::testing
