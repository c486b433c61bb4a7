/*
 * Lays out the chat log settings and ties the controls to keys in UserDefaults, so there is no
 * separate apply step. Callbacks registered per key keep the dependent parts in line: which rows
 * are enabled, the footer's wording and the folder's label. They take their answers from the
 * static ChatLogSettings functions, which touch no widget. Choosing a folder only writes the
 * setting, and the label follows from that write.
 */
#include "app/shell/chat_log_settings_pane.hpp"

#include "app/encryption/history_rules.hpp"
#include "app/encryption/history_settings_section.hpp"
#include "app/frame/settings_form.hpp"
#include "app/platform/desktop_calls.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "clientkit/session/models/encryption.hpp"
#include "clientkit/session/session_services.hpp"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

QCheckBox* addSwitch(QFormLayout* rows, UserDefaults& defaults, std::string_view key, const QString& label,
                     bool fallback) {
    auto* box = new QCheckBox(label);
    // The settings key doubles as the object name, so changing a key also changes the name the box
    // is found by.
    box->setObjectName(qs(key));
    bindFlag(box, defaults, key, fallback);
    rows->addRow(box);
    return box;
}

} // namespace

// Recent messages come from the IM log, so they depend on that switch alone. With only rooms
// saved, timestamps and format are enabled and showRecent is not.
ChatLogSettings::Enabled ChatLogSettings::enabled(bool ims, bool rooms, bool groupChats) {
    const bool any = ims || rooms || groupChats;
    return {.timestamps = any, .showRecent = ims, .format = any};
}

// Anything other than exactly "encrypted", an empty string included, gets the plain-text wording.
QString ChatLogSettings::footer(const QString& format) {
    if (format == QStringLiteral("encrypted")) {
        return QStringLiteral(
            "Encrypted, one file per conversation per day, with a key kept in this computer's "
            "keyring. Only Velmorin on this computer can read them (Read Chat Logs). Off unless "
            "you turn them on.");
    }
    return QStringLiteral(
        "Plain-text files, one per conversation per day, the way classic instant-messaging "
        "clients kept them. Anything on this computer can read them, encrypted IMs included. Off "
        "unless you turn them on.");
}

QString ChatLogSettings::shown(const QString& path, const QString& home) {
    // Cleaning drops a trailing slash, so "/home/me/" becomes "/home/me" and the comparisons below
    // can add their own. A home that is empty or the root is not abbreviated.
    const QString cleanHome = QDir::cleanPath(home);
    if (!cleanHome.isEmpty() && cleanHome != QStringLiteral("/")) {
        if (path == cleanHome) {
            return QStringLiteral("~");
        }
        // The slash makes the match end at a whole folder name: "/home/me/logs" becomes "~/logs",
        // while "/home/meadow" stays as it is.
        if (path.startsWith(cleanHome + u'/')) {
            return u'~' + path.mid(cleanHome.size());
        }
    }
    return path;
}

MiddleElidedLabel::MiddleElidedLabel(QWidget* parent) : QLabel(parent) {
    // Keeps a folder name that happens to contain markup from being rendered as rich text.
    setTextFormat(Qt::PlainText);
    // With the width hint ignored, the layout decides the width and a long path cannot stretch the
    // pane.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void MiddleElidedLabel::setFullText(const QString& text) {
    // The label's own text may be shortened, so the whole text is kept here. Eliding starts from
    // it each time, which lets the hidden middle come back when the label widens.
    full_ = text;
    setToolTip(text);
    elide();
}

QSize MiddleElidedLabel::minimumSizeHint() const {
    // A fixed small width lets the label shrink below its text; the height still follows the font.
    return {40, QLabel::minimumSizeHint().height()};
}

void MiddleElidedLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    // The text set here does not influence the width, so eliding on resize cannot set off a chain
    // of further resizes.
    elide();
}

void MiddleElidedLabel::elide() {
    setText(fontMetrics().elidedText(full_, Qt::ElideMiddle, width()));
}

ChatLogSettingsPane::ChatLogSettingsPane(Encryption& encryption, UserDefaults& defaults,
                                         std::function<void(const std::string&)> openWindow, QWidget* parent)
    : QWidget(parent), defaults_(defaults) {
    SettingsForm form(this);
    auto* footer = new SettingsFooter(QString());
    QFormLayout* rows = form.section(QStringLiteral("Chat logs"), footer);
    QCheckBox* ims =
        addSwitch(rows, defaults, Transcripts::Keys::ims, QStringLiteral("Save instant messages"), false);
    QCheckBox* rooms =
        addSwitch(rows, defaults, Transcripts::Keys::rooms, QStringLiteral("Save chat rooms"), false);
    QCheckBox* groups =
        addSwitch(rows, defaults, Transcripts::Keys::groupChats, QStringLiteral("Save group chats"), false);
    // This and the next switch fall back to true although the saves fall back to false, so they
    // are already on when saving is first enabled.
    QCheckBox* timestamps =
        addSwitch(rows, defaults, Transcripts::Keys::timestamps, QStringLiteral("Include timestamps"), true);
    QCheckBox* recent = addSwitch(rows, defaults, Transcripts::Keys::showRecent,
                                  QStringLiteral("Show recent messages when a conversation opens"), true);
    recent->setToolTip(QStringLiteral("The last few lines of your IM log with them, from the last two days"));
    auto* format = new QComboBox;
    format->setObjectName(qs(Transcripts::Keys::format));
    // The second argument is the item's data, separate from the visible title. "encrypted" must
    // match the string ChatLogSettings::footer compares with.
    format->addItem(QStringLiteral("Plain text"), QStringLiteral("plain"));
    format->addItem(QStringLiteral("Encrypted"), QStringLiteral("encrypted"));
    bindText(format, defaults, Transcripts::Keys::format, QStringLiteral("plain"));
    rows->addRow(QStringLiteral("Format"), format);

    // The path gets a line of its own, so it rarely needs eliding; the buttons sit below it.
    auto* folderRow = new QWidget;
    auto* folderColumn = new QVBoxLayout(folderRow);
    folderColumn->setContentsMargins(0, 0, 0, 0);
    auto* folderLayout = new QHBoxLayout;
    auto* shownFolder = new MiddleElidedLabel;
    shownFolder->setObjectName("logFolder");
    shownFolder->setForegroundRole(QPalette::PlaceholderText);
    auto* choose = new QPushButton(QStringLiteral("Choose\u2026"));
    choose->setObjectName("chooseFolder");
    auto* show = new QPushButton(QStringLiteral("Show in File Manager"));
    show->setObjectName("showFolder");
    folderColumn->addWidget(shownFolder);
    folderColumn->addLayout(folderLayout);
    folderLayout->addWidget(choose);
    folderLayout->addWidget(show);
    folderLayout->addStretch(1);
    rows->addRow(QStringLiteral("Folder"), folderRow);

    auto* read = new QPushButton(QStringLiteral("Read Chat Logs\u2026"));
    read->setObjectName("readChatLogs");
    auto* readRow = new QHBoxLayout;
    readRow->addWidget(read);
    readRow->addStretch(1);
    rows->addRow(readRow);
    QFormLayout* history = form.section(qs(HistoryRules::header), new SettingsFooter(HistoryRules::footer()));
    history->addRow(new HistorySettingsSection(encryption));
    form.addStretch();

    // The pointers are captured by value because the callback outlives this constructor. It
    // changes only whether the rows are enabled, so the timestamps choice survives turning every
    // save off and on again.
    const auto followSaves = [ims, rooms, groups, timestamps, recent, format] {
        const auto on = ChatLogSettings::enabled(ims->isChecked(), rooms->isChecked(), groups->isChecked());
        timestamps->setEnabled(on.timestamps);
        recent->setEnabled(on.showRecent);
        format->setEnabled(on.format);
    };
    for (QCheckBox* save : {ims, rooms, groups}) {
        connect(save, &QCheckBox::toggled, this, followSaves);
    }
    // A change made elsewhere moves the box without a toggled signal reaching here first.
    for (std::string_view key :
         {Transcripts::Keys::ims, Transcripts::Keys::rooms, Transcripts::Keys::groupChats}) {
        followSetting(this, defaults, key, followSaves);
    }
    followSetting(this, defaults, Transcripts::Keys::format, [this, footer] {
        footer->setText(
            ChatLogSettings::footer(qs(defaults_.string(Transcripts::Keys::format).value_or(""))));
    });
    followSetting(this, defaults, Transcripts::Keys::folder, [this, shownFolder] {
        // Goes through folder() so that the default location is shown when none is stored.
        shownFolder->setFullText(ChatLogSettings::shown(folder(), QDir::homePath()));
    });
    connect(choose, &QPushButton::clicked, this, &ChatLogSettingsPane::chooseFolder);
    // The folder is looked up at the click, so a folder chosen after the pane was built is the one
    // revealed.
    connect(show, &QPushButton::clicked, this, [this] { DesktopCalls::revealItem(folder(), this); });
    connect(read, &QPushButton::clicked, this, [openWindow] { openWindow("chatlogs"); });
}

QString ChatLogSettingsPane::folder() const {
    const auto stored = defaults_.string(Transcripts::Keys::folder);
    // Only a missing setting gives the default. A stored empty string would be returned as it is,
    // which is why chooseFolder refuses to store one.
    return stored ? qs(*stored) : qs(Transcripts::defaultFolder());
}

void ChatLogSettingsPane::chooseFolder() {
    auto* panel =
        DesktopCalls::panel(this, QStringLiteral("Choose the Chat Logs Folder"), QFileDialog::Directory);
    panel->setObjectName("chooseFolderPanel");
    // The folder being changed, once it is there.
    if (QFileInfo(folder()).isDir()) {
        panel->setDirectory(folder());
    }
    panel->setLabelText(QFileDialog::Accept, QStringLiteral("Use This Folder"));
    // Runs only when a choice is accepted, so cancelling leaves the setting unchanged.
    connect(panel, &QFileDialog::fileSelected, this, [this](const QString& chosen) {
        if (!chosen.isEmpty()) {
            defaults_.set(Transcripts::Keys::folder, chosen.toStdString());
        }
    });
    // open() returns at once without waiting for an answer, so the handler above must be connected
    // before it and nothing after it can rely on a result.
    panel->open();
}

} // namespace velmorin
