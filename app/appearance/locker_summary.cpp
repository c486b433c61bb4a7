/*
 * Shows how full the locker is and, if the view asks for it and a gallery is available, a row per
 * item with a button to share it or take it back. What is shown is read from LockerSync: its three
 * signals lead to refresh, which rereads the state and has rebuildRows make the rows anew. A click
 * on a row's button doesn't change the row itself; that waits for a signal or for the reply to a
 * share. The outcome of the last share attempt is kept in this widget, so it survives the
 * rebuilding of the rows.
 */
#include "app/appearance/locker_summary.hpp"

#include "app/appearance/gallery_text.hpp"
#include "app/platform/desktop_calls.hpp"
#include "app/widgets/colour/link_ink.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/locker/locker_sync.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {} // namespace

// The locker is kept by reference and used again at later clicks, so it must outlive this widget.
LockerSummary::LockerSummary(LockerSync& locker, bool showGallery, QWidget* parent)
    : QWidget(parent), locker_(locker), showGallery_(showGallery) {
    setObjectName("lockerSummary");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);

    line_ = SheetLook::wrappingLabel("", TextRole::caption, this);
    line_->setObjectName("lockerSummaryLine");
    line_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(line_);
    problem_ = SheetLook::errorLine(this);
    problem_->setObjectName("lockerProblem");
    column->addWidget(problem_);

    gallery_ = new QWidget(this);
    gallery_->setObjectName("lockerGallery");
    auto* section = new QVBoxLayout(gallery_);
    section->setContentsMargins(0, 0, 0, 0);
    // Kept for rebuildRows, which puts new rows into this layout while the problem line and the
    // link stay.
    section_ = section;
    shareProblemLine_ = SheetLook::errorLine(gallery_);
    shareProblemLine_->setObjectName("shareProblem");
    section->addWidget(shareProblemLine_);
    link_ = new QPushButton(qs(GalleryText::galleryLink), gallery_);
    link_->setObjectName("galleryLink");
    link_->setFlat(true);
    TextStyles::give(*link_, TextRole::caption);
    PaletteRules::linkText(*link_);
    link_->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 0; border: none; }"));
    // The page is asked for at the click, not when the link is made; if there is none by then, the
    // click does nothing.
    connect(link_, &QPushButton::clicked, this, [this] {
        // The page is https on the host the member signed on to.
        if (const auto& page = locker_.galleryPage()) {
            DesktopCalls::openPage(*page, this);
        }
    });
    section->addWidget(link_, 0, Qt::AlignLeft);
    column->addWidget(gallery_);

    // With `this` as the context, the connections end with the widget, so no later signal reaches
    // it.
    connect(&locker_, &LockerSync::lockerChanged, this, [this] { refresh(); });
    connect(&locker_, &LockerSync::availabilityChanged, this, [this] { refresh(); });
    connect(&locker_, &LockerSync::sharesChanged, this, [this] { refresh(); });
    // The signals tell only of later changes, so the first filling is done here.
    refresh();
}

void LockerSummary::refresh() {
    // Shown only inside the view that holds it: never as a window of its own.
    if (!locker_.available()) {
        hide();
    } else if (parentWidget() != nullptr) {
        show();
    }
    // Set even while the widget is hidden, so the line is current when it is shown again.
    line_->setText(qs(GalleryText::summary(locker_.items().size(), locker_.used(), locker_.quota())));
    SheetLook::showError(*problem_, locker_.problem());
    // When either condition fails, the old rows stay hidden inside their section and are not
    // rebuilt.
    const bool gallery = showGallery_ && locker_.galleryAvailable();
    gallery_->setVisible(gallery);
    if (gallery) {
        rebuildRows();
        SheetLook::showError(*shareProblemLine_, shareProblem_);
        // The link has a condition of its own: without a page the rows still show, but there is
        // nothing to open.
        link_->setVisible(locker_.galleryPage().has_value());
    }
}

void LockerSummary::rebuildRows() {
    // The old rows go at once, so nothing finds them while they wait to be deleted.
    if (rows_ != nullptr) {
        rows_->hide();
        rows_->setParent(nullptr);
        // Without a parent nothing else would free the rows. Deletion waits for the event loop
        // because a refresh can be set off from within a click on one of their buttons, and a
        // button must not be destroyed while it is still emitting.
        rows_->deleteLater();
    }
    rows_ = new QWidget(gallery_);
    rows_->setObjectName("lockerRows");
    auto* column = new QVBoxLayout(rows_);
    column->setContentsMargins(0, 0, 0, 0);
    // Index 0 keeps the rows above the problem line and the link, which the constructor added
    // earlier.
    section_->insertWidget(0, rows_);
    for (const LockerItem& item : locker_.items()) {
        auto* row = new QWidget(rows_);
        row->setObjectName(qs("row:" + item.key()));
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        QLabel* name = SheetLook::sentenceLabel(GalleryText::itemLine(item), font(), row);
        name->setObjectName("itemName");
        texts->addWidget(name);
        const std::optional<GalleryItem> share = locker_.share(item);
        if (share) {
            QLabel* status = SheetLook::outsideLabel(qs(GalleryText::status(*share)),
                                                     OutsideText::Shape::line, TextRole::caption, row);
            status->setObjectName("shareStatus");
            status->setForegroundRole(QPalette::PlaceholderText);
            texts->addWidget(status);
        }
        layout->addLayout(texts, 1);
        QPushButton* button = nullptr;
        // A rejected or removed share still shows its status line above, yet gets the Share
        // button, so the item can be offered again.
        if (share && GalleryText::isActive(*share)) {
            button = new QPushButton(QStringLiteral("Stop Sharing"), row);
            // The handler carries its own copy of the share, as the one found in this pass of the
            // loop is gone by the time of a click.
            connect(button, &QPushButton::clicked, this, [this, share = *share] { locker_.unshare(share); });
        } else {
            button = new QPushButton(QStringLiteral("Share\u2026"), row);
            // The item is captured by value, so the click doesn't depend on the locker's list
            // staying as it was when the row was built.
            connect(button, &QPushButton::clicked, this, [this, item] { askToShare(item); });
        }
        button->setObjectName("shareButton");
        layout->addWidget(button, 0, Qt::AlignTop);
        column->addWidget(row);
    }
}

// Opens the question and returns at once; the item is sent only from the handler of the Share
// button.
void LockerSummary::askToShare(const LockerItem& item) {
    const Sentence title = GalleryText::shareTitle(item);
    auto* question = new QMessageBox(QMessageBox::Question, PlainText::title(title), QString(),
                                     QMessageBox::NoButton, this);
    question->setObjectName("shareQuestion");
    PlainText::setText(*question, title);
    PlainText::setInformativeText(*question, qs(GalleryText::shareMessage(item)));
    QPushButton* share = question->addButton(QStringLiteral("Share"), QMessageBox::AcceptRole);
    share->setObjectName("share");
    QPushButton* cancel = question->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    cancel->setObjectName("cancel");
    question->setDefaultButton(share);
    question->setAttribute(Qt::WA_DeleteOnClose);
    question_ = question;
    // The reply can come after this widget is gone. The guarded pointer is null by then and the
    // result is dropped, where a plain `this` would dangle.
    QPointer<LockerSummary> self(this);
    connect(share, &QPushButton::clicked, this, [this, item, self] {
        locker_.shareToGallery(item, [self](const std::optional<Sentence>& failure) {
            if (self) {
                // A reply without a failure also clears the message left by an earlier attempt.
                self->shareProblem_ = failure;
                self->refresh();
            }
        });
    });
    // The box deletes itself on closing, so the pointer given out by shareQuestion has to be
    // cleared. The comparison covers two boxes: if a second has opened meanwhile, the end of the
    // first leaves the pointer to the second alone.
    connect(question, &QObject::destroyed, this, [this, question] {
        if (question_ == question) {
            question_ = nullptr;
        }
    });
    question->open();
}

} // namespace velmorin
