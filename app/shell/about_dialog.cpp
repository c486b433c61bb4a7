/*
 * Builds the About panel as one centred column: icon, name, version, build, then the credits and
 * an OK button. The server's version is taken once, at construction, so a panel left open does not
 * follow a later sign-on or sign-off.
 */
#include "app/shell/about_dialog.hpp"

#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/std_text.hpp"
#include "protocol/wire/connection_constants.hpp"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace velmorin {

QString AboutDialog::connectionLine(const std::string& serverVersion) {
    return serverVersion.empty() ? QStringLiteral("Not signed on")
                                 : QStringLiteral("Connected to ") + qs(serverVersion);
}

// The empty line sets the tagline apart from the connection line. With an empty version the text
// ends in "Not signed on".
QString AboutDialog::credits(const std::string& serverVersion) {
    return QString::fromLatin1(tagline) + QStringLiteral("\n\n") + connectionLine(serverVersion);
}

AboutDialog::AboutDialog(const std::string& serverVersion, QWidget* parent) : QDialog(parent) {
    setObjectName("aboutDialog");
    setWindowTitle(QStringLiteral("About Velmorin"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 20, 24, 16);
    layout->setSpacing(6);

    auto* icon = new QLabel;
    // The pixel ratio keeps the icon sharp on dense screens: 64 points at a ratio of 2 ask for 128
    // pixels a side.
    icon->setPixmap(Symbols::appIcon().pixmap(QSize(64, 64), devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    layout->addWidget(icon);

    auto addLine = [&](const QString& text, TextRole style, const char* name) {
        auto* label = new QLabel(text);
        label->setObjectName(name);
        // Set explicitly because a QLabel otherwise guesses the format, and the server's version,
        // which reaches a label through credits, could then be drawn as markup.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        TextStyles::give(*label, style);
        layout->addWidget(label);
    };
    addLine(QStringLiteral("Velmorin"), TextRole::headline, "aboutName");
    addLine(QStringLiteral("Version ") + qs(VelmorinVersion::marketing), TextRole::caption, "aboutVersion");
    addLine(QStringLiteral("Build ") + QString::number(VelmorinVersion::build), TextRole::caption,
            "aboutBuild");
    layout->addSpacing(8);
    addLine(credits(serverVersion), TextRole::caption, "aboutCredits");

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok);
    // The box only emits accepted when OK is pressed; this connection is what closes the dialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
    FaceSizes::hold(*this, {.minimumWidth = 280});
}

} // namespace velmorin
