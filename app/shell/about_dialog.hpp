#pragma once
// The About panel: name, version, build, the tagline and which server the session talks to.
#include <QDialog>

#include <string>

namespace velmorin {

class AboutDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr const char* tagline = "Buddies, rooms and instant messages.";

    // "Connected to " + the server's version, or "Not signed on" while none is known.
    static QString connectionLine(const std::string& serverVersion);
    static QString credits(const std::string& serverVersion);

    explicit AboutDialog(const std::string& serverVersion, QWidget* parent = nullptr);
};

} // namespace velmorin
