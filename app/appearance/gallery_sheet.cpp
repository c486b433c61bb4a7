/*
 * Shows one shared gallery item and lets the member get it or report it. Each show event asks the
 * locker about the share; the answer lands in item_ or problem_, and the content is then built
 * anew from these and from busy_ and reported_. Getting and reporting work the same way: a call
 * goes out, its answer changes the state, and rebuild shows the result, except that a successful
 * get closes the sheet. Answers can arrive after the sheet is gone, so their handlers hold it
 * through a QPointer and check that first.
 */
#include "app/appearance/gallery_sheet.hpp"

#include "app/appearance/gallery_text.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/controls/busy_spinner.hpp"
#include "app/widgets/pictures/remote_image.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/sizes/least_size.hpp"
#include "app/widgets/sizes/text_styles.hpp"
#include "app/widgets/text/plain_text.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/locker/locker_sync.hpp"
#include "clientkit/session/models/operators.hpp"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// Takes the old content out at once, so nothing finds it while it waits to be deleted.
void retire(QWidget* content) {
    if (content != nullptr) {
        content->hide();
        content->setParent(nullptr);
        // Not deleted on the spot: a click on the get button rebuilds the content that holds the
        // button, and Qt is still inside that button's signal.
        content->deleteLater();
    }
}

// The gallery's words, a name or a refusal from the server: cut to a few lines, whole when copied.
QLabel* line(const QString& value, const QFont& font, QWidget* parent, const char* name,
             OutsideText::Shape shape = OutsideText::Shape::line) {
    QLabel* label = SheetLook::outsideLabel(value, shape, font, parent);
    label->setObjectName(name);
    return label;
}

QLabel* line(const OutsideWords& value, const QFont& font, QWidget* parent, const char* name) {
    QLabel* label = SheetLook::outsideLabel(value, OutsideText::Shape::line, font, parent);
    label->setObjectName(name);
    return label;
}

QLabel* sentenceLine(const Sentence& value, const QFont& font, QWidget* parent, const char* name) {
    QLabel* label = SheetLook::sentenceLabel(value, font, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

GallerySheet::GallerySheet(LockerSync& locker, Operators& operators, std::string share, QWidget* parent)
    : QDialog(parent), locker_(locker), operators_(operators), share_(std::move(share)) {
    setObjectName("gallerySheet");
    setWindowTitle(QStringLiteral("Gallery"));
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(20, 20, 20, 20);
    frame->setSizeConstraint(QLayout::SetMinAndMaxSize);
    // What can be got and whether a preview can be shown are worked out from the locker in fill,
    // so a change there needs fresh content.
    connect(&locker_, &LockerSync::lockerChanged, this, [this] { rebuild(); });
    connect(&locker_, &LockerSync::availabilityChanged, this, [this] { rebuild(); });
    rebuild();
}

void GallerySheet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    lookUp();
}

void GallerySheet::lookUp() {
    QPointer<GallerySheet> self(this);
    locker_.lookUp(share_, [self](const Answer<GalleryItem>& answer) {
        if (!self) {
            return;
        }
        if (const auto* found = std::get_if<GalleryItem>(&answer)) {
            self->item_ = *found;
        } else {
            // An item found earlier stays: fill then shows this refusal as a line under it, and on
            // its own only when there is no item.
            self->problem_ = std::get<Refusal>(answer).reason;
        }
        self->rebuild();
    });
}

// Replaces the whole content instead of altering it, so a state change needs only its field set
// and this call. Pointers to widgets of the old content are no longer good afterwards.
void GallerySheet::rebuild() {
    retire(content_);
    content_ = new QWidget(this);
    column_ = new QVBoxLayout(content_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(12);
    // At least 320 wide with the margins, in the standard face: the sheet's layout gives it its least
    // width, that of what it shows.
    FaceSizes::hold(*content_, {.minimumWidth = 280});
    layout()->addWidget(content_);
    fill();
    // The sheet takes the size of what it shows now, not of what it showed before.
    content_->show();
    // Layouts skip hidden widgets, and new content starts hidden, so it has to be shown first;
    // activating then works the sizes out at once for adjustSize.
    layout()->activate();
    adjustSize();
}

void GallerySheet::fill() {
    if (!item_ && !problem_) {
        auto* spinner = new BusySpinner(24, content_);
        spinner->setObjectName("lookingUp");
        column_->addWidget(spinner, 0, Qt::AlignHCenter);
        return;
    }
    // Past the check above, no item means there is a refusal, so problem_ can be read without a
    // test.
    if (!item_) {
        column_->addWidget(sentenceLine(*problem_, font(), content_, "problem"));
        auto* buttons = new QWidget(content_);
        auto* row = new QHBoxLayout(buttons);
        row->setContentsMargins(0, 0, 0, 0);
        row->addStretch(1);
        auto* ok = new QPushButton(QStringLiteral("OK"), buttons);
        ok->setObjectName("ok");
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        row->addWidget(ok);
        column_->addWidget(buttons);
        return;
    }
    const GalleryItem& item = *item_;
    // The name at the second title size, 17 pixels, bold: the headline's face scaled up from its 13,
    // so that a skin's interface font grows with it.
    QFont title = TextStyles::font(TextRole::headline);
    // A font set in points reports a pixel size of -1 and keeps its size; 13 becomes 17, and a
    // skin's 16 becomes 20.9, so 21.
    if (title.pixelSize() > 0) {
        title.setPixelSize(qRound(title.pixelSize() * 17.0 / 13.0));
    }
    title.setBold(true);
    column_->addWidget(line(item.name, title, content_, "name"));

    const std::optional<QUrl> page = locker_.galleryPage();
    // Only a skin has a preview, and only while the gallery's page is known; whatever ends up
    // without an address gets the note sign below.
    const std::optional<QUrl> preview =
        item.kind == Locker::skin && page ? LockerSync::previewAddress(*page, item.share) : std::nullopt;
    if (preview) {
        auto* placeholder = new QWidget;
        LeastSize::picture(*placeholder, {360, 240});
        PaletteRules::ground(*placeholder, [](const QPalette& around) {
            return PaletteRules::tinted(around, around.color(QPalette::WindowText), 0.1);
        });
        auto* picture = new RemoteImage(preview, PictureFit::fit, placeholder, content_);
        picture->setObjectName("preview");
        LeastSize::picture(*picture, {360, 240});
        // Cut to a rounded rectangle of radius 6, the picture and its stand-in alike.
        QPainterPath rounded;
        // The mask doesn't follow the widget's size, so 360 × 240 has to match here, in the
        // placeholder and in the picture.
        rounded.addRoundedRect(QRectF(0, 0, 360, 240), 6, 6);
        picture->setMask(QRegion(rounded.toFillPolygon().toPolygon()));
        column_->addWidget(picture, 0, Qt::AlignHCenter);
    } else {
        auto* note = new QLabel(QStringLiteral("\u266A"), content_);
        note->setObjectName("soundMark");
        QFont big = font();
        big.setPixelSize(64);
        note->setFont(big);
        note->setAlignment(Qt::AlignHCenter);
        column_->addWidget(note);
    }

    column_->addWidget(
        sentenceLine(GalleryText::byline(item), TextStyles::font(TextRole::callout), content_, "byline"));
    // An empty label means there is nothing to get: it also picks the note's wording, turns Cancel
    // into OK and leaves out the get button.
    const std::optional<Sentence> label = GalleryText::getLabel(item, locker_.items());
    QLabel* noteLine = line(qs(GalleryText::getNote(label.has_value())), TextStyles::font(TextRole::caption),
                            content_, "getNote");
    noteLine->setForegroundRole(QPalette::PlaceholderText);
    column_->addWidget(noteLine);
    if (reported_) {
        column_->addWidget(
            line(qs(GalleryText::reportedLine), TextStyles::font(TextRole::caption), content_, "reported"));
    }
    if (problem_) {
        QLabel* problem = SheetLook::errorLine(content_);
        problem->setObjectName("problem");
        SheetLook::showError(*problem, problem_);
        column_->addWidget(problem);
    }

    auto* buttons = new QWidget(content_);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    auto* report = new QPushButton(QStringLiteral("Report\u2026"), buttons);
    report->setObjectName("report");
    // Dialog buttons are auto-default unless told otherwise, and one with the focus would take
    // Enter from the default button, get or OK.
    report->setAutoDefault(false);
    // Only a report that went through turns this off; after a refusal it can be sent again.
    report->setEnabled(!reported_);
    connect(report, &QPushButton::clicked, this, [this] { askToReport(); });
    row->addWidget(report);
    row->addStretch(1);
    auto* close = new QPushButton(label ? QStringLiteral("Cancel") : QStringLiteral("OK"), buttons);
    close->setObjectName(label ? "cancel" : "ok");
    close->setAutoDefault(false);
    // Both wordings reject: with an item on show, accept is left for a get that succeeded.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    row->addWidget(close);
    if (label) {
        auto* get = new QPushButton(PlainText::command(OutsideText::shownSentence(*label)), buttons);
        get->setObjectName("get");
        get->setEnabled(!busy_);
        get->setDefault(true);
        connect(get, &QPushButton::clicked, this, [this] { getIt(); });
        row->addWidget(get);
    } else {
        close->setDefault(true);
    }
    column_->addWidget(buttons);
}

void GallerySheet::getIt() {
    if (!item_ || busy_) {
        return;
    }
    // Set before the rebuild, which makes the new button disabled from it.
    busy_ = true;
    rebuild();
    QPointer<GallerySheet> self(this);
    locker_.get(item_->share, [self](const std::optional<Sentence>& failure) {
        if (!self) {
            return;
        }
        // Cleared before the rebuild, so after a failure the button can be pressed again.
        self->busy_ = false;
        if (failure) {
            self->problem_ = failure;
            self->rebuild();
        } else {
            self->accept();
        }
    });
}

void GallerySheet::askToReport() {
    auto* question = new QInputDialog(this);
    question->setObjectName("reportQuestion");
    const Sentence sentence = GalleryText::reportTitle(item_);
    const QString title = OutsideText::shownSentence(sentence);
    question->setWindowTitle(PlainText::title(sentence));
    // The label names the field below it, so Qt reads an "&" in it as a mnemonic.
    question->setLabelText(PlainText::command(title) + QStringLiteral("\n\n") +
                           PlainText::command(qs(GalleryText::reportMessage)));
    question->setOkButtonText(QStringLiteral("Report"));
    question->setCancelButtonText(QStringLiteral("Cancel"));
    // QInputDialog makes its widgets on demand, and setting the button texts above has made it
    // build them, so the search for the field comes after.
    if (auto* field = question->findChild<QLineEdit*>()) {
        field->setPlaceholderText(QStringLiteral("What's wrong"));
    }
    if (auto* label = question->findChild<QLabel*>()) {
        // A label guesses the format by default, and a name with tags in it would be drawn as rich
        // text.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    question->setAttribute(Qt::WA_DeleteOnClose);
    reportQuestion_ = question;
    // Sent only when the question is accepted; Cancel reports nothing.
    connect(question, &QInputDialog::textValueSelected, this,
            [this](const QString& typed) { report(typed); });
    // The question deletes itself on closing. Its address is only compared here, so the end of an
    // older question doesn't clear the pointer to a newer one.
    connect(question, &QObject::destroyed, this, [this, question] {
        if (reportQuestion_ == question) {
            reportQuestion_ = nullptr;
        }
    });
    question->open();
}

void GallerySheet::report(const QString& typed) {
    if (!item_) {
        return;
    }
    QPointer<GallerySheet> self(this);
    // A typed text that yields no note still sends the report, with an empty one.
    operators_.report("", ReportReason::inappropriate, GalleryText::note(typed.toStdString()).value_or(""),
                      {}, std::nullopt, item_->share, [self](const std::optional<Sentence>& error) {
                          if (!self) {
                              return;
                          }
                          if (error) {
                              self->problem_ = error;
                          } else {
                              self->reported_ = true;
                          }
                          self->rebuild();
                      });
}

} // namespace velmorin
