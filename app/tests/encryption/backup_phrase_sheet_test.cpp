// The backup phrase leaves the sheet only through its Copy button: no word can be selected, so none
// reaches the primary selection or a label's own Copy.
#include "app/encryption/backup_phrase_sheet.hpp"
#include "app/tests/app_test_support.hpp"
#include "app/widgets/desktop/secret_clipboard.hpp"
#include "clientkit/e2e/history/e2e_history_crypto.hpp"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

TEST(BackupPhraseSheetSelection, NoWordOrNumberCanBeSelectedOrCopiedFromItsLabel) {
    SecretClipboard clipboard;
    BackupPhraseSheet sheet(QString::fromStdString(E2EHistoryCrypto::phrase(crypto::Bytes(20, 0x33))),
                            clipboard);
    sheet.show();
    const auto labels = sheet.findChild<PhraseGrid*>(QStringLiteral("phraseGrid"))->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 30);
    for (const QLabel* label : labels) {
        EXPECT_FALSE(label->textInteractionFlags() &
                     (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard))
            << label->text().toStdString();
        EXPECT_TRUE(label->selectedText().isEmpty());
    }
    // A drag across a word selects nothing.
    auto* word = labels.back();
    QTest::mousePress(word, Qt::LeftButton, {}, QPoint(1, word->height() / 2));
    QTest::mouseMove(word, QPoint(word->width() - 1, word->height() / 2));
    QTest::mouseRelease(word, Qt::LeftButton, {}, QPoint(word->width() - 1, word->height() / 2));
    EXPECT_TRUE(word->selectedText().isEmpty());
}

} // namespace
} // namespace velmorin
