/*
 * Builds two dialogs and a strip: one asks about the first waiting buddy request, one shows the
 * operators' notice, and the strip names a blocked member and offers to unblock them. The
 * constructors lay out the children, while AccountRules words the request, the waiting count and
 * the notice. The answer and unblock buttons only call BuddyList; taking the sheet or strip away
 * is left to their owner. The request sheet follows buddyRequestsChanged, but the operators'
 * notice is read once, at construction.
 */
#include "app/account/account_notices.hpp"

#include "app/account/account_rules.hpp"
#include "app/appearance/theme.hpp"
#include "app/widgets/colour/palette_rules.hpp"
#include "app/widgets/pictures/emoji_picture.hpp"
#include "app/widgets/pictures/symbols.hpp"
#include "app/widgets/sheets/sheet_look.hpp"
#include "app/widgets/sizes/face_sizes.hpp"
#include "app/widgets/text/outside_text.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/std_text.hpp"
#include "clientkit/session/models/buddy_list.hpp"
#include "clientkit/session/models/operators.hpp"
#include "protocol/unicode/unicode.hpp"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmorin {
namespace {

// Used only for the banner's tinted ground; the hand symbol on it takes the theme's red.
const QColor red(0xff, 0x3b, 0x30);

// For the app's own words; sent text goes through outsideNotice. Callers pass only the horizontal
// alignment, as the top is added here. AccountRules::noticeText is a different function, which
// trims a string.
QLabel* noticeText(SheetLook::OwnWords words, TextRole role, Qt::Alignment alignment = Qt::AlignLeft) {
    QLabel* label = SheetLook::wrappingLabel(words, role);
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

// A notice that holds what the server or a member sent, cut to a paragraph's bounds.
QLabel* outsideNotice(const std::string& sent, TextRole role, Qt::Alignment alignment = Qt::AlignLeft) {
    QLabel* label = SheetLook::outsideLabel(qs(sent), OutsideText::Shape::paragraph, role);
    label->setAlignment(alignment | Qt::AlignTop);
    return label;
}

} // namespace

BuddyRequestSheet::BuddyRequestSheet(BuddyList& buddies, QWidget* parent)
    : QDialog(parent), buddies_(buddies), waiting_(nullptr) {
    setObjectName("buddyRequestSheet");
    setWindowTitle(QStringLiteral("Buddy Request"));
    // A copy, because the list changes while the sheet is open and the buttons must answer the
    // request that was shown. The empty check comes first, since front() needs an element.
    const BuddyRequest request =
        buddies_.buddyRequests().empty() ? BuddyRequest{} : buddies_.buddyRequests().front();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);
    // The sheet follows its layout's size, so it shrinks or grows when showWaiting hides or shows
    // the last line.
    column->setSizeConstraint(QLayout::SetFixedSize);
    // An avatar is one emoji: whatever else the server sent is not drawn at 44 pixels.
    auto* avatar = new QLabel;
    avatar->setObjectName("avatar");
    avatar->setTextFormat(Qt::PlainText);
    PlainByDefault::setOutsideText(*avatar, OutsideWords(unicode::graphemePrefix(request.avatar, 1)),
                                   OutsideText::Shape::line);
    // The emoji font starts from the body style; its size is then replaced by 44 pixels.
    QFont big = EmojiPicture::colourFont(TextStyles::font(TextRole::body));
    big.setPixelSize(44);
    avatar->setFont(big);
    avatar->setAlignment(Qt::AlignCenter);
    EmojiPicture::onGround(*avatar);
    column->addWidget(avatar, 0, Qt::AlignHCenter);
    // A request without one shows none: an empty label in the emoji face measures thousands of pixels
    // wide and took the sheet's buttons off the screen.
    avatar->setVisible(!avatar->text().isEmpty());
    QLabel* asking =
        outsideNotice(AccountRules::buddyRequestText(request), TextRole::headline, Qt::AlignHCenter);
    asking->setObjectName("buddyRequestText");
    FaceSizes::hold(*asking, {.fixedWidth = 340});
    column->addWidget(asking);
    QLabel* meaning = noticeText("If you allow it, they'll see when you're online and away.",
                                 TextRole::caption, Qt::AlignHCenter);
    meaning->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(meaning);
    auto* row = new QHBoxLayout;
    struct Choice {
        const char* title;
        const char* name;
        bool accept;
        bool addBack;
    };
    // Ends up as the last button of the loop, "Allow & Add Back", which becomes the default below.
    QPushButton* both = nullptr;
    for (const Choice& choice : {Choice{"Deny", "deny", false, false}, Choice{"Allow", "allow", true, false},
                                 Choice{"Allow & Add Back", "allowAndAddBack", true, true}}) {
        // Qt reads a single ampersand in a button's title as a shortcut mark, so it is doubled to
        // be drawn as one.
        auto* button = new QPushButton(QString::fromLatin1(choice.title).replace(u'&', QStringLiteral("&&")));
        button->setObjectName(choice.name);
        // Inside a dialog push buttons are auto-default, and the focused one would take over as
        // default. Off, the default stays where it is set below.
        button->setAutoDefault(false);
        // The request and choice are captured by value: the click comes after the constructor and
        // its loop have ended.
        connect(button, &QPushButton::clicked, this, [this, request, choice] {
            buddies_.answerBuddyRequest(request, choice.accept, choice.addBack);
        });
        row->addWidget(button);
        if (!choice.accept) {
            // Kept so that Escape can press it. The stretch after it holds "Deny" at the leading
            // side and pushes both "Allow" buttons to the other.
            deny_ = button;
            row->addStretch(1);
        }
        both = button;
    }
    column->addLayout(row);
    waiting_ = noticeText("", TextRole::caption2, Qt::AlignHCenter);
    waiting_->setObjectName("moreWaiting");
    waiting_->setForegroundRole(QPalette::PlaceholderText);
    column->addWidget(waiting_);
    both->setDefault(true);
    connect(&buddies_, &BuddyList::buddyRequestsChanged, this, &BuddyRequestSheet::showWaiting);
    // The signal tells only of later changes, so the first count is filled in by hand.
    showWaiting();
}

// Escape presses the real "Deny" button, so both take the same path to answerBuddyRequest. It must
// not reach QDialog, which would call reject(), and that does nothing here. Escape with a modifier
// is passed on like other keys.
void BuddyRequestSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        deny_->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

// Refreshes only the count under the buttons; the question stays on the request copied at
// construction. With three pending it reads "2 more waiting", and with one or none the label is
// hidden.
void BuddyRequestSheet::showWaiting() {
    const auto more = AccountRules::moreWaiting(buddies_.buddyRequests().size());
    waiting_->setText(qs(more.value_or("")));
    waiting_->setVisible(more.has_value());
}

OperatorNoticeSheet::OperatorNoticeSheet(Operators& operators, QWidget* parent) : QDialog(parent) {
    QVBoxLayout* column = SheetLook::sheetColumn(
        *this, {"operatorNoticeSheet", "From the Velmorin operators", 360, 12, TextRole::headline});
    // The title stands behind a megaphone.
    auto* title = findChild<QLabel*>("sheetTitle");
    // sheetColumn has already placed the title, so it is found by its object name and taken out of
    // the column before joining the row. Removing it from the layout does not delete it.
    column->removeWidget(title);
    // 298 in all: the 320 that the notice below also gets, less 16 for the megaphone and 6 for the
    // gap.
    FaceSizes::hold(*title, {.fixedWidth = 360 - 40 - 22});
    auto* titleRow = new QHBoxLayout;
    // Its own spacing: the column's 12 would widen the sheet past 360.
    titleRow->setSpacing(6);
    auto* megaphone = new QLabel;
    PaletteRules::symbol(*megaphone, "megaphone.fill", 16, QPalette::WindowText);
    titleRow->addWidget(megaphone, 0, Qt::AlignTop);
    titleRow->addWidget(title, 1);
    column->addLayout(titleRow);
    // With no notice the text is empty. The leading phrase is stripped because the sheet's title
    // already says who is writing.
    QLabel* notice =
        outsideNotice(AccountRules::noticeText(operators.operatorNotice().value_or("")), TextRole::body);
    notice->setObjectName("noticeText");
    FaceSizes::hold(*notice, {.fixedWidth = 320});
    column->addWidget(notice);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("OK"));
    ok->setObjectName("ok");
    ok->setAutoDefault(false);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    row->addWidget(ok);
    column->addLayout(row);
    ok->setDefault(true);
}

// The text label is made in the initialiser list, as setName at the end of the constructor writes
// to it.
BlockedBanner::BlockedBanner(BuddyList& buddies, std::string name, QWidget* parent)
    : QWidget(parent), buddies_(buddies), text_(SheetLook::wrappingLabel("", TextRole::caption)) {
    setObjectName("blockedBanner");
    // Red at 10 % over the window's own colour, light or dark.
    PaletteRules::ground(*this,
                         [](const QPalette& around) { return PaletteRules::tinted(around, red, 0.1); });
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 8, 8, 8);
    auto* hand = new QLabel;
    // A symbol on the banner's own ground, which is the window's tinted: the window's red, not a button's.
    PaletteRules::symbol(*hand, "hand.raised.fill", 14, &Theme::red);
    row->addWidget(hand);
    text_->setObjectName("blockedText");
    row->addWidget(text_, 1);
    auto* unblock = new QPushButton(QStringLiteral("Unblock"));
    unblock->setObjectName("unblock");
    TextStyles::give(*unblock, TextRole::caption);
    // The banner stays until the server's new block list arrives.
    connect(unblock, &QPushButton::clicked, this, [this] { buddies_.unblock(name_); });
    row->addWidget(unblock);
    setName(std::move(name));
}

// The name is stored before the sentence is built from it. The Unblock button reads the stored
// name when clicked, so after a change the words and the button mean the same member.
void BlockedBanner::setName(std::string name) {
    name_ = std::move(name);
    PlainByDefault::setMixedText(
        *text_, Sentence::of("You've blocked %1. They see you as offline, and can't message you.", {name_}));
}

} // namespace velmorin
