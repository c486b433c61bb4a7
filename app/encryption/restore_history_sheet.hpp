#pragma once
// "Enter your backup phrase": the member types the 15 words, a hint says how far the text is from a
// whole phrase, and "Restore" asks the session to unlock the history with it.
#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace velmorin {

class Encryption;

// How far the typed text is from a whole phrase: a count, a wrong word, or a whole phrase.
class PhraseHint : public QWidget {
    Q_OBJECT

public:
    explicit PhraseHint(QWidget* parent = nullptr);
    void setTyped(const std::string& typed);
    QString text() const;

private:
    QLabel* symbol_;
    QLabel* text_;
};

class RestoreHistorySheet : public QDialog {
    Q_OBJECT

public:
    static constexpr int fixedWidth = 460;

    explicit RestoreHistorySheet(Encryption& encryption, QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edited();
    void restore();
    void refresh();
    void fitField();

    Encryption& encryption_;
    QPlainTextEdit* field_;
    PhraseHint* hint_;
    QLabel* wrongLine_;
    QPushButton* restore_;
    bool wrong_ = false;
    bool working_ = false;
};

} // namespace velmorin
