// Every kind of window opened on names a hostile server could send: nothing on screen takes their
// markup for markup, no inserted character changes them, and each selectable label copies them back
// exactly.
#include "app/frame/window_registry.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/widgets/wrapping_label.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QWindow>

namespace velmorin {
namespace {

// The markup in the hostile names below, as it would stand unescaped.
const QString markupTags[] = {QStringLiteral("<h1"), QStringLiteral("<img"), QStringLiteral("<a href=\"https://evil.example")};

bool holdsOutsideMarkup(const QString& text) {
    for (const QString& tag : markupTags) {
        if (text.contains(tag, Qt::CaseInsensitive)) {
            return true;
        }
    }
    return false;
}

QString describe(const QWidget& widget) {
    return QString::fromLatin1(widget.metaObject()->className()) + u' ' + widget.objectName() + QStringLiteral(" in ") +
           widget.window()->windowTitle();
}

// What every open widget shows, checked the way Qt decides whether text is markup.
std::vector<std::string> faultsOnScreen() {
    std::vector<std::string> faults;
    const auto fault = [&faults](const QWidget& widget, const char* what) {
        faults.push_back(describe(widget).toStdString() + ": " + what);
    };
    for (QWidget* widget : QApplication::allWidgets()) {
        if (Qt::mightBeRichText(widget->toolTip()) && holdsOutsideMarkup(widget->toolTip())) {
            fault(*widget, "tooltip taken as markup");
        }
        if (widget->isWindow() && widget->windowHandle() != nullptr && widget->windowTitle().contains(QStringLiteral("[*]")) &&
            !widget->windowHandle()->title().contains(QStringLiteral("[*]"))) {
            fault(*widget, "title lost its text");
        }
        if (auto* view = qobject_cast<QAbstractItemView*>(widget); view != nullptr && view->model() != nullptr) {
            const QAbstractItemModel& model = *view->model();
            for (int row = 0; row < model.rowCount(); ++row) {
                if (model.data(model.index(row, 0)).toString().contains(QChar(0x200B))) {
                    fault(*widget, "item text changed");
                }
            }
        }
        auto* label = qobject_cast<QLabel*>(widget);
        if (label == nullptr) {
            continue;
        }
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() != Qt::PlainText && Qt::mightBeRichText(label->text()));
        if (rich && holdsOutsideMarkup(label->text())) {
            fault(*label, "label taken as markup");
        }
        if (label->openExternalLinks() && holdsOutsideMarkup(label->text())) {
            fault(*label, "label opens links");
        }
        if (label->text().contains(QChar(0x200B))) {
            fault(*label, "label text changed");
        }
        auto* wrapping = qobject_cast<WrappingLabel*>(label);
        if (wrapping != nullptr && (label->textInteractionFlags() & Qt::TextSelectableByMouse) != 0 && !label->text().isEmpty()) {
            QGuiApplication::clipboard()->clear();
            wrapping->selectAll();
            QTest::keyClick(wrapping, Qt::Key_C, Qt::ControlModifier);
            if (QGuiApplication::clipboard()->text() != label->text()) {
                fault(*label, "copy differs from the text");
            }
        }
    }
    return faults;
}

class OutsideTextWindowsTest : public testing::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        client = makeClient();
        windows = std::make_unique<WindowRegistry>(*client, *defaults);
    }
    void TearDown() override { windows.reset(); }

    std::unique_ptr<ChatClient> client;
    std::unique_ptr<WindowRegistry> windows;
};

TEST_F(OutsideTextWindowsTest, EveryWindowShowsHostileNamesAsTheyCame) {
    const std::string names[] = {
        "<h1 style=\"color:red\">Ada</h1> [*]",
        "<img src=x width=900>",
        "<a href=\"https://evil.example\">Click here</a>",
        "https://127.0.0.1/join/" + std::string(277, 'x'),
        " .. ",
        ". . .",
    };
    const char* named[] = {"im", "aim", "aiminfo", "groupchat", "room", "profile", "hostchat"};
    const char* single[] = {"main", "chatlogs", "find", "settings", "admin", "directory"};
    for (const char* kind : single) {
        ASSERT_NE(windows->open(kind), nullptr) << kind;
    }
    for (const std::string& name : names) {
        for (const char* kind : named) {
            windows->open(kind, name);
        }
    }
    QTest::qWait(50);
    const std::vector<std::string> faults = faultsOnScreen();
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

} // namespace
} // namespace velmorin
