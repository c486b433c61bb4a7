#pragma once
// What the main window presents from the history side, whichever window started it: one approval
// alert per device waiting for the history key, in key order, and a freshly made backup phrase.
#include <QObject>
#include <QPointer>

#include <string>

class QMessageBox;
class QWidget;

namespace velmorin {

class BackupPhraseSheet;
class Encryption;
class SecretClipboard;

class HistoryPrompts : public QObject {
    Q_OBJECT

public:
    HistoryPrompts(Encryption& encryption, SecretClipboard& clipboard, QWidget& host);

    QMessageBox* approval() const;
    BackupPhraseSheet* phraseSheet() const;

private:
    void refresh();
    void askNext();
    void showPhrase();

    Encryption& encryption_;
    SecretClipboard& clipboard_;
    QWidget& host_;
    QPointer<QMessageBox> approval_;
    // The key of the device the alert asks about.
    std::string asking_;
    QPointer<BackupPhraseSheet> phraseSheet_;
};

} // namespace velmorin
