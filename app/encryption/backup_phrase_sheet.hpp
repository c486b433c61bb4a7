#pragma once
// A freshly made backup phrase, shown once: numbered words three to a row, "Copy" (as a secret the
// clipboard forgets again) and "I've Saved It".
#include <QDialog>
#include <QWidget>

class QGridLayout;

namespace velmorin {

class SecretClipboard;

// The words numbered across rows of three; all of it selectable.
class PhraseGrid : public QWidget {
    Q_OBJECT

public:
    explicit PhraseGrid(const QString& phrase, QWidget* parent = nullptr);
    void setPhrase(const QString& phrase);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QGridLayout* grid_;
};

class BackupPhraseSheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 500;

    BackupPhraseSheet(const QString& phrase, SecretClipboard& clipboard, QWidget* parent = nullptr);
    // The session dropped the phrase while the sheet is up: it goes on showing, empty.
    void setPhrase(const QString& phrase);

private:
    QString phrase_;
    PhraseGrid* grid_;
};

} // namespace velmorin
