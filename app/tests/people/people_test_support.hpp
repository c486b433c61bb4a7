#pragma once
// What the people tests share: drawing a widget in the light and the dark look, and a dark palette
// for the dark pictures.
#include "app/appearance/look.hpp"
#include "app/tests/app_test_support.hpp"

#include <QPalette>
#include <QTest>
#include <QWindow>

#include <functional>

namespace velmorin::testing {

// Types as a member does: the keys go to the window, and from it to whatever has the focus there.
inline void typeInto(QWidget& window, const QString& text) {
    QWindow* handle = window.window()->windowHandle();
    for (const QChar letter : text) {
        QTest::keyClick(handle, letter.toLatin1());
    }
}

inline void pressKey(QWidget& window, Qt::Key key) {
    QTest::keyClick(window.window()->windowHandle(), key);
}

inline QPalette darkPalette() {
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x1e, 0x1e, 0x20));
    palette.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xea));
    palette.setColor(QPalette::Base, QColor(0x28, 0x28, 0x2b));
    palette.setColor(QPalette::AlternateBase, QColor(0x30, 0x30, 0x33));
    palette.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xea));
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3d));
    palette.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xea));
    palette.setColor(QPalette::PlaceholderText, QColor(0x8e, 0x8e, 0x93));
    palette.setColor(QPalette::ToolTipBase, QColor(0x3a, 0x3a, 0x3d));
    palette.setColor(QPalette::ToolTipText, QColor(0xe8, 0xe8, 0xea));
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor(0x70, 0x70, 0x75));
    }
    return palette;
}

// Makes the widget afresh in the light and then the dark look, and saves each as <name> and <name>-dark.
inline void saveLightAndDark(const std::function<std::unique_ptr<QWidget>()>& make, const QString& name) {
    const Look before = LookSource::shared().look();
    const QPalette light = QApplication::palette();
    for (const bool dark : {false, true}) {
        Look look = before;
        look.isDark = dark;
        LookSource::shared().setLook(look);
        // As the application draws dark: its palette is dark before any window is made.
        QApplication::setPalette(dark ? darkPalette() : light);
        std::unique_ptr<QWidget> widget = make();
        widget->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(widget.get()));
        saveScreenshots(*widget, dark ? name + QStringLiteral("-dark") : name);
    }
    LookSource::shared().setLook(before);
    QApplication::setPalette(light);
}

} // namespace velmorin::testing
