#pragma once
// The Chat Logs pane: which conversations are logged on this computer, how, and where. The rules that
// need no widget (which rows are enabled, the footer, how the folder is shown) are in ChatLogSettings.
#include <QLabel>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

class QFileDialog;

namespace velmorin {

class Encryption;
class UserDefaults;

struct ChatLogSettings {
    struct Enabled {
        bool timestamps;
        bool showRecent;
        bool format;
        bool operator==(const Enabled&) const = default;
    };
    static Enabled enabled(bool ims, bool rooms, bool groupChats);
    static QString footer(const QString& format);
    // The path with the home folder written as "~".
    static QString shown(const QString& path, const QString& home);
};

// A one-line label that elides its text in the middle when it is too long for its width.
class MiddleElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit MiddleElidedLabel(QWidget* parent = nullptr);
    void setFullText(const QString& text);
    const QString& fullText() const { return full_; }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();
    QString full_;
};

class ChatLogSettingsPane : public QWidget {
    Q_OBJECT

public:
    // `openWindow` opens a window by its window kind ("chatlogs"). The session feeds the encrypted-history
    // section after the chat-log one.
    ChatLogSettingsPane(Encryption& encryption, UserDefaults& defaults,
                        std::function<void(const std::string&)> openWindow, QWidget* parent = nullptr);

private:
    void chooseFolder();
    QString folder() const;

    UserDefaults& defaults_;
};

} // namespace velmorin
