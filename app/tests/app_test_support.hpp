#pragma once
// What the window tests share: one QApplication for the program (offscreen, the app's own style, the alarm
// over text not in its shown form), waiting for a condition, a session on settings of its own, and
// pictures of windows at 1x and 2x.
#include "app/appearance/app_style.hpp"
#include "app/tests/shown_text_alarm.hpp"
#include "app/widgets/text/exact_label_copy.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "clientkit/keychain/keychain.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/chat_client.hpp"
#include "clientkit/tests/eventually.hpp"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLayout>
#include <QPainter>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace velmorin::testing {

class WidgetsApplication : public ::testing::Environment {
public:
    void SetUp() override {
        if (QApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "app-tests";
            static char* argv[] = {name, nullptr};
            auto* application = new QApplication(argc, argv);
            QApplication::setStyle(AppStyle::create());
            PlainByDefault::install(*application);
            ExactLabelCopy::install(*application);
            installShownTextAlarm(*application);
            QApplication::setPalette(QApplication::style()->standardPalette());
        }
    }
};

inline ::testing::Environment* const widgetsApplication =
    ::testing::AddGlobalTestEnvironment(new WidgetsApplication);

// A session on in-memory settings and an in-memory keychain.
class SessionFixture : public ::testing::Test {
protected:
    void SetUp() override { Keychain::setBackend(makeMemoryKeychain()); }

    std::unique_ptr<ChatClient> makeClient() {
        return std::make_unique<ChatClient>(
            ChatClient::Environment{.defaults = defaults.get(), .random = [] { return 0.5; }});
    }

    std::unique_ptr<UserDefaults> defaults = UserDefaults::inMemory();
};

// screenshots/ under the build folder (each program's <name>_screenshot_folder.cpp).
QString screenshotFolder();

// Draws the widget at 1x and 2x into screenshots/<name>.png and <name>@2x.png under the build folder.
inline void saveScreenshots(QWidget& widget, const QString& name) {
    const QString folder = screenshotFolder();
    QDir().mkpath(folder);
    // Children added to a shown window appear on the next turn of the event loop.
    QTest::qWait(50);
    widget.ensurePolished();
    if (widget.layout() != nullptr) {
        widget.layout()->activate();
    }
    for (const int ratio : {1, 2}) {
        QImage image(widget.size() * ratio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(ratio);
        image.fill(widget.palette().color(QPalette::Window));
        widget.render(&image);
        const QString file =
            folder + u'/' + name + (ratio == 2 ? QStringLiteral("@2x.png") : QStringLiteral(".png"));
        ASSERT_TRUE(image.save(file)) << file.toStdString();
    }
}

template <class T> T* child(const QWidget& parent, const QString& name) {
    T* found = parent.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << "no " << name.toStdString();
    return found;
}

} // namespace velmorin::testing
