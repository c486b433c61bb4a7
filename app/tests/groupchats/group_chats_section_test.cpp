// The buddy list's group chats section keeps the rows of chats that did not change when another one
// moves, so a busy chat among many does not draw every row again.
#include "app/appearance/look.hpp"
#include "app/groupchats/group_chat_rules.hpp"
#include "app/groupchats/group_chats_section.hpp"
#include "app/tests/im/im_test_support.hpp"
#include "app/tests/light_and_dark.hpp"
#include "app/tests/sentence_words.hpp"
#include "app/widgets/text/plain_by_default.hpp"
#include "app/widgets/text/sentence_label.hpp"
#include "app/widgets/text/std_text.hpp"
#include "app/widgets/text/wrapping_label.hpp"
#include "clientkit/session/models/group_chats.hpp"
#include "clientkit/session/session_messages.hpp"

#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>
#include <tuple>

namespace velmorin {
namespace {

GroupChat chat(int n, int64_t lastAt) {
    return {.id = "gc-" + std::to_string(n),
            .name = "Chat " + std::to_string(n),
            .members = {{.name = "Ada", .number = 1, .avatar = "🦊", .online = true}},
            .lastAt = lastAt};
}

// A skin whose interface face is `family`, at `scale` times each size asked for.
std::shared_ptr<SkinInUse> skinFace(const QString& family, double scale) {
    auto skin = std::make_shared<SkinInUse>();
    skin->font = skin->scaledFont = [family, scale](SkinFontRole role, double size) -> std::optional<QFont> {
        if (role != SkinFontRole::ui) {
            return std::nullopt;
        }
        // Sized as a loaded skin sizes its faces: in the device-independent pixels the looks' own fonts are
        // given in, so that a 15-point face is 15 of them and not a third again as large.
        QFont font(family);
        font.setPixelSize(static_cast<int>(std::lround(size * scale)));
        return font;
    };
    return skin;
}

TEST(GroupChatsSectionRows, AMovedChatKeepsItsRowAndAChangedOneIsRedrawnAlone) {
    testing::Member ada;
    ada->handle(server::GroupChats{.list = {chat(0, 10), chat(1, 20), chat(2, 30)}});
    GroupChatsSection section(
        ada->groupChats(), ada->buddyList(), *ada.defaults,
        {.openChat = [](const std::string&) {}, .showNewChat = [] {}, .supported = [] { return true; }});
    struct Row {
        QString id;
        QWidget* widget;
        QLayoutItem* item; // kept with the row, so its measured height is too
    };
    const auto rows = [&] {
        std::vector<Row> found;
        auto* layout = qobject_cast<QVBoxLayout*>(section.content().layout());
        for (int i = 0; i < layout->count(); ++i) {
            if (QWidget* row = layout->itemAt(i)->widget();
                row != nullptr && row->objectName() == "chatRow") {
                found.push_back({row->property("chatID").toString(), row, layout->itemAt(i)});
            }
        }
        return found;
    };
    const auto before = rows();
    ASSERT_EQ(before.size(), 3U);
    EXPECT_EQ(before[0].id, "gc-2") << "newest first";

    // A new line moves its chat to the top as it is: the time orders the rows but shows in none.
    ada->handle(server::GroupChatState{.chat = chat(0, 40)});
    const auto moved = rows();
    ASSERT_EQ(moved.size(), 3U);
    EXPECT_EQ(moved[0].id, "gc-0");
    EXPECT_EQ(moved[0].widget, before[2].widget);
    EXPECT_EQ(moved[0].item, before[2].item);

    // What its row shows changing draws that row anew; the others keep theirs.
    GroupChat unread = chat(0, 40);
    unread.unread = 3;
    ada->handle(server::GroupChatState{.chat = unread});
    const auto after = rows();
    ASSERT_EQ(after.size(), 3U);
    EXPECT_EQ(after[0].id, "gc-0");
    EXPECT_NE(after[0].widget, before[2].widget) << "the changed chat is drawn anew";
    for (std::size_t i : {1U, 2U}) {
        EXPECT_EQ(after[i].widget, before[i - 1].widget);
        EXPECT_EQ(after[i].item, before[i - 1].item);
    }

    // A chat that sinks without changing its row moves down as it is; the one left there goes.
    ada->handle(server::GroupChatState{.chat = chat(1, 50)});
    ada->handle(server::GroupChatState{.chat = chat(2, 60)});
    const auto sunk = rows();
    ASSERT_EQ(sunk.size(), 3U);
    EXPECT_EQ(sunk[0].id, "gc-2");
    EXPECT_EQ(sunk[1].id, "gc-1");
    EXPECT_EQ(sunk[2].id, "gc-0");
    EXPECT_EQ(sunk[2].item, after[0].item);
    EXPECT_EQ(section.content().layout()->count(), 3);
}

// The section in a shown list that scrolls, as the buddy list holds it.
GroupChatsSection* shownIn(QScrollArea& area, testing::Member& member) {
    area.setWidgetResizable(true);
    area.resize(300, 600);
    auto* section = new GroupChatsSection(
        member->groupChats(), member->buddyList(), *member.defaults,
        {.openChat = [](const std::string&) {}, .showNewChat = [] {}, .supported = [] { return true; }});
    area.setWidget(section);
    area.show();
    QCoreApplication::processEvents();
    return section;
}

// A server's whole list into a shown section costs what shows: the chats get rows a page at a time,
// the next when the member scrolls near the last, newest first as ever. Every row given once cost a
// layout of every row before it, which made 1,200 chats a stall of many seconds.
TEST(GroupChatsSectionRows, AWholeListOfChatsGetsRowsAPageAtATimeAsTheListScrolls) {
    const auto listed = [](int count,
                           const std::function<void(GroupChatsSection&, QScrollArea&)>& then = {}) {
        testing::Member ada;
        QScrollArea area;
        GroupChatsSection* section = shownIn(area, ada);
        std::vector<GroupChat> chats;
        for (int n = 0; n < count; ++n) {
            chats.push_back(chat(n, n));
        }
        QElapsedTimer timer;
        timer.start();
        ada->handle(server::GroupChats{.list = chats, .invitations = {chat(count, 3)}});
        QCoreApplication::processEvents();
        const qint64 took = timer.nsecsElapsed();
        const QList<QWidget*> rows = section->content().findChildren<QWidget*>("chatRow");
        EXPECT_EQ(static_cast<std::size_t>(rows.size()),
                  std::min<std::size_t>(count, GroupChatsSection::rowsPage));
        EXPECT_TRUE(
            std::all_of(rows.begin(), rows.end(), [&](QWidget* row) { return row->isVisibleTo(section); }));
        // The invitation that came with the list shows above it however many rows came at once.
        auto* invitation = section->content().findChild<QWidget*>(QStringLiteral("invitationRow"));
        EXPECT_TRUE(invitation != nullptr && invitation->isVisibleTo(section));
        EXPECT_EQ(section->headerLabel().text(), QStringLiteral("Group Chats (%1)").arg(count));
        if (then) {
            then(*section, area);
        }
        return took;
    };
    listed(50); // the fonts and emoji, once
    const qint64 few = listed(300);
    const qint64 many = listed(3'000, [](GroupChatsSection& section, QScrollArea& area) {
        // Scrolled to the end, the next page comes, still newest first, under the invitation.
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        ASSERT_TRUE(testing::eventually(
            [&] { return section.content().findChildren<QWidget*>("chatRow").size() >= 200; }));
        QCoreApplication::processEvents();
        auto* rows = qobject_cast<QVBoxLayout*>(section.content().layout());
        EXPECT_EQ(rows->itemAt(1)->widget()->property("chatID").toString(), QStringLiteral("gc-2999"));
        EXPECT_EQ(rows->itemAt(200)->widget()->property("chatID").toString(), QStringLiteral("gc-2800"));
        EXPECT_LT(section.content().findChildren<QWidget*>("chatRow").size(), 3'000);
    });
    // Ten times the chats cost what the first page costs.
    EXPECT_LT(many, 3 * few) << few / 1'000'000 << " ms for 300, " << many / 1'000'000 << " ms for 3,000";
}

// Chats the member never joined, told of one after another past the session's bound (each new one lets
// the oldest go): each costs the row it brings and the one it pushes off the page, not a pass over every
// chat the section holds, which kept the window's thread from the server's ping for a minute. The rows
// are still the newest page in order, and the invitation above keeps its row.
TEST(GroupChatsSectionRows, AFloodOfUnaskedChatsCostsItsOwnRowsWhateverTheSectionHolds) {
    const auto flooded = [](int held) {
        testing::Member ada;
        std::vector<GroupChat> chats;
        for (int n = 0; n < held; ++n) {
            chats.push_back(chat(n, 10 * n));
        }
        ada->handle(server::GroupChats{.list = chats, .invitations = {chat(-1, 0)}});
        QScrollArea area;
        GroupChatsSection* section = shownIn(area, ada);
        auto* invitation = section->content().findChild<QWidget*>(QStringLiteral("invitationRow"));
        QElapsedTimer timer;
        timer.start();
        // Newer, older and among the member's own, so that some land on the page and some past it.
        for (int n = 0; n < 1'500; ++n) {
            const int64_t at = n % 3 == 0 ? 100'000 + n : n % 3 == 1 ? 5 * n : 10 * (n % held) + 5;
            ada->handle(server::GroupChatState{.chat = chat(1'000'000 + n, at)});
        }
        QCoreApplication::processEvents();
        const qint64 took = timer.nsecsElapsed();

        std::vector<QString> shown;
        auto* layout = qobject_cast<QVBoxLayout*>(section->content().layout());
        EXPECT_EQ(layout->itemAt(0)->widget(), invitation) << "the invitation keeps its row, first";
        for (int i = 1; i < layout->count(); ++i) {
            shown.push_back(layout->itemAt(i)->widget()->property("chatID").toString());
        }
        std::vector<QString> newest;
        for (const GroupChat* each : GroupChatRules::sortedChats(ada->groupChats().groupChats())) {
            if (newest.size() < GroupChatsSection::rowsPage) {
                newest.push_back(qs(each->id));
            }
        }
        EXPECT_EQ(shown, newest);
        // Rows that went are hidden until they are deleted.
        const QList<QWidget*> rows = section->content().findChildren<QWidget*>("chatRow");
        EXPECT_EQ(
            std::count_if(rows.begin(), rows.end(), [&](QWidget* row) { return row->isVisibleTo(section); }),
            static_cast<qsizetype>(GroupChatsSection::rowsPage))
            << "the rows pushed off the page went";
        EXPECT_EQ(section->headerLabel().text(),
                  QStringLiteral("Group Chats (%1)").arg(held + GroupChats::keptUnaskedChats));
        return took;
    };
    flooded(20); // the fonts and emoji, once
    const qint64 few = flooded(20);
    const qint64 many = flooded(3'000);
    EXPECT_LT(many, 3 * few) << few / 1'000'000 << " ms among 20 chats, " << many / 1'000'000
                             << " ms among 3,000";
}

// Past the session's bounds the oldest invitations and the oldest chats told of unasked are let go, and
// the section says how many under its rows; the newest invitations keep theirs, in order.
TEST(GroupChatsSectionRows, WhatTheBoundsLetGoIsCountedUnderTheRows) {
    testing::Member ada;
    QScrollArea area;
    GroupChatsSection* section = shownIn(area, ada);
    auto* note = section->findChild<QLabel*>(QStringLiteral("groupChatsLetGo"));
    ASSERT_NE(note, nullptr);
    EXPECT_FALSE(note->isVisibleTo(section));

    const std::size_t invited = GroupChats::maxWaitingInvites + 5;
    for (std::size_t n = 0; n < invited; ++n) {
        ada->handle(server::GroupChatInvite{.chat = chat(static_cast<int>(n), 0), .from = "Bob"});
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(note->isVisibleTo(section));
    EXPECT_EQ(PlainByDefault::sentText(*note).text, QStringLiteral("and 5 more invitations were let go"));
    std::vector<QString> titles;
    for (QLabel* title : section->content().findChildren<QLabel*>(QStringLiteral("invitationTitle"))) {
        if (title->isVisibleTo(section)) {
            titles.push_back(title->toolTip());
        }
    }
    ASSERT_EQ(titles.size(), GroupChats::maxWaitingInvites);

    for (int n = 0; n < static_cast<int>(GroupChats::keptUnaskedChats) + 1; ++n) {
        ada->handle(server::GroupChatState{.chat = chat(1'000 + n, n)});
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(PlainByDefault::sentText(*note).text,
              QStringLiteral("and 5 more invitations were let go\nand 1 more group chat was let go"));
}

// The section's labels, by their text as the member reads it.
QLabel* labelReading(const QWidget& section, const QString& text) {
    for (QLabel* label : section.findChildren<QLabel*>()) {
        // Rows that went are hidden until they are deleted.
        if (label->isVisibleTo(&section) && label->text() == text) {
            return label;
        }
    }
    ADD_FAILURE() << "no label reads " << text.toStdString();
    static QLabel none;
    return &none;
}

TEST(GroupChatsSectionLook, ASkinsInterfaceFontDressesTheHeaderRowsAndHintAndGoesWithIt) {
    testing::Member ada;
    GroupChatsSection section(
        ada->groupChats(), ada->buddyList(), *ada.defaults,
        {.openChat = [](const std::string&) {}, .showNewChat = [] {}, .supported = [] { return true; }});
    section.show();
    const Look before = LookSource::shared().look();
    // A face at the look's own sizes, so that each role's size shows as it is.
    const auto skin = skinFace(QStringLiteral("DejaVu Serif"), 1);
    // Put on while the section shows, as a member picks a skin.
    LookSource::shared().setLook(Look{.skin = skin});
    struct Expected {
        QString text;
        int size;
        bool bold;
    };
    const auto check = [&](const std::vector<Expected>& cases) {
        // Rows put into the section show on the next turn of the event loop.
        QTest::qWait(20);
        for (const Expected& expected : cases) {
            SCOPED_TRACE(expected.text.toStdString());
            const QFont font = labelReading(section, expected.text)->font();
            EXPECT_EQ(font.family(), QStringLiteral("DejaVu Serif"));
            EXPECT_EQ(font.pixelSize(), expected.size);
            // A chat's title is semibold in the skin's face too; an invitation's keeps the face's weight.
            EXPECT_EQ(font.bold(), expected.bold);
        }
    };
    // The header and the titles in the body's size, the hint in the caption's and the lines under the
    // titles in the small caption's.
    check({{QStringLiteral("Group Chats (0)"), 13, true},
           {QStringLiteral("Talk with a few buddies at once: New Group Chat, under \uFF0B."), 10, false}});

    ada->handle(server::GroupChats{.list = {chat(0, 10)}, .invitations = {chat(1, 5)}});
    check({{QStringLiteral("Group Chats (1)"), 13, true},
           {QStringLiteral("Chat 0"), 13, true},
           {QStringLiteral("1 people \u00B7 1 online"), 10, false},
           {QStringLiteral("Chat 1"), 13, false},
           {QStringLiteral("You're invited"), 10, false}});

    LookSource::shared().setLook(before);
    QTest::qWait(20);
    EXPECT_NE(labelReading(section, QStringLiteral("Chat 0"))->font().family(),
              QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(labelReading(section, QStringLiteral("Chat 0"))->font().weight(), QFont::DemiBold);
    EXPECT_NE(labelReading(section, QStringLiteral("Group Chats (1)"))->font().family(),
              QStringLiteral("DejaVu Serif"));
}

// An invitation's row in a narrow buddy list, from a member with a long or turning name to a chat with a
// long title: the inviter's name is cut at the row's width and "invited you" shows whole after it, while
// what the row holds for a copy is the sentence as sent.
TEST(GroupChatsSectionRows, ANarrowInvitationRowKeepsInvitedYouWhateverTheNames) {
    testing::Member ada;
    GroupChatsSection section(
        ada->groupChats(), ada->buddyList(), *ada.defaults,
        {.openChat = [](const std::string&) {}, .showNewChat = [] {}, .supported = [] { return true; }});
    section.resize(240, 160);
    section.show();
    int number = 0;
    for (const std::string& name :
         {std::string(40, 'W'), std::string(10000, 'M'), std::string("Eve\u202E olleh"),
          std::string("\u05D0\u05D1\u05D2 \u05D3\u05D4\u05D5 \u05D6\u05D7")}) {
        SCOPED_TRACE(name.substr(0, 12));
        GroupChat invited = chat(++number, 5);
        invited.name = std::string(300, 'T');
        ada->handle(server::GroupChatInvite{.chat = invited, .from = name});
        QTest::qWait(20);
        SentenceLabel* by = nullptr;
        for (auto* label : section.findChildren<SentenceLabel*>(QStringLiteral("invitedBy"))) {
            // A sentence that begins with a right-to-left name begins with the interface's direction mark.
            if (label->isVisibleTo(&section) &&
                QString(label->text()).remove(QChar(0x200E)).startsWith(OutsideText::cutLine(name).left(3))) {
                by = label;
            }
        }
        ASSERT_NE(by, nullptr);
        const QString drawn = by->drawnText();
        EXPECT_TRUE(drawn.endsWith(QStringLiteral(" invited you"))) << drawn.toStdString();
        // On one line, or two where the row leaves the words too little room: wrapped as the label wraps
        // them, between words where it can and inside a name too long for a line.
        const auto fits = [by](const QString& text) {
            QTextLayout layout(text, by->font());
            QTextOption option;
            option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
            layout.setTextOption(option);
            layout.beginLayout();
            qreal height = 0;
            qreal widest = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(by->contentsRect().width());
                height += line.height();
                widest = std::max(widest, line.naturalTextWidth());
            }
            layout.endLayout();
            return widest <= by->contentsRect().width() && std::ceil(height) <= by->contentsRect().height();
        };
        EXPECT_TRUE(fits(drawn)) << drawn.toStdString() << " in " << by->contentsRect().width() << "×"
                                 << by->contentsRect().height();
        EXPECT_LE(by->geometry().right(), section.width());
        EXPECT_FALSE(testing::leavesDirectionOpen(drawn));
        EXPECT_EQ(PlainByDefault::sentText(*by).text.toStdString(), name + " invited you");
        // Squeezed to its least (as the buttons take the row's room), the row still shows a piece of
        // the name before its ellipsis and the words after it, on a second line if need be.
        by->resize(by->minimumSizeHint().width(), by->heightForWidth(by->minimumSizeHint().width()));
        const QString least = by->drawnText();
        const QString first =
            OutsideText::cutLine(name, OutsideText::leastBounds).remove(QChar(0x2068)).left(2);
        EXPECT_TRUE(least.startsWith(first) || least.startsWith(QChar(0x2068) + first))
            << least.toStdString();
        EXPECT_TRUE(least.contains(QChar(0x2026))) << least.toStdString();
        EXPECT_TRUE(least.endsWith(QStringLiteral(" invited you"))) << least.toStdString();
        EXPECT_LE(by->fontMetrics()
                      .boundingRect(QRect(0, 0, by->contentsRect().width(), 1000), Qt::TextWordWrap, least)
                      .width(),
                  by->contentsRect().width())
            << least.toStdString();
        EXPECT_FALSE(testing::leavesDirectionOpen(least));
        testing::saveScreenshots(section, QStringLiteral("group-chats-narrow-invitation-%1").arg(number));
        ada->handle(server::GroupChatLeft{.chat = invited.id});
    }
}

// The section in the buddy list's viewport at the list's width (280 px, its default and its narrowest,
// less the list's scroll bar), which gives the section its width whatever the section asks for; an
// invitation's row laid out in the look's font or under a skin's larger face.
class InvitationInTheList : public ::testing::Test {
protected:
    InvitationInTheList() {
        list_.resize(266, 300);
        list_.show();
    }
    ~InvitationInTheList() override { LookSource::shared().setLook(before_); }

    // The row, laid out in the look's font (no skin) or the skin's face.
    QWidget* rowIn(const std::shared_ptr<SkinInUse>& skin) {
        LookSource::shared().setLook(Look{.skin = skin});
        // The window's frame gives its parts the skin's face, the buttons among them.
        list_.setFont(skin ? *skin->font(SkinFontRole::ui, 13) : QFont());
        QTest::qWait(20);
        section_->setGeometry(0, 0, 266,
                              section_->hasHeightForWidth() ? section_->heightForWidth(266)
                                                            : section_->sizeHint().height());
        section_->layout()->activate();
        auto* row = section_->content().findChild<QWidget*>(QStringLiteral("invitationRow"));
        if (row != nullptr) {
            row->layout()->activate();
        }
        return row;
    }

    testing::Member ada;
    // A 15-point face where the look's body is 13, each role in proportion.
    const std::shared_ptr<SkinInUse> large = skinFace(QStringLiteral("DejaVu Sans"), 15.0 / 13);
    const Look before_ = LookSource::shared().look();
    QWidget list_;
    GroupChatsSection* section_ = new GroupChatsSection(
        ada->groupChats(), ada->buddyList(), *ada.defaults,
        {.openChat = [](const std::string&) {}, .showNewChat = [] {}, .supported = [] { return true; }},
        &list_);
};

// An invitation's row in the buddy list at its narrowest (280 px, less the list's scroll bar), in the
// look's font and under a skin's larger face: "Join" and "No Thanks" keep their words whole, and the
// names give way to them.
TEST_F(InvitationInTheList, AnInvitationRowKeepsItsButtonsWholeAtTheListsNarrowest) {
    GroupChat invited = chat(1, 5);
    invited.name = "Friday Party at the Old Computer Museum";
    ada->handle(server::GroupChatInvite{.chat = invited, .from = "Grace Brewster Murray Hopper"});
    for (const auto& [look, skin] :
         {std::pair{"the look's font", std::shared_ptr<SkinInUse>()}, std::pair{"a large face", large}}) {
        SCOPED_TRACE(look);
        QWidget* row = rowIn(skin);
        ASSERT_NE(row, nullptr);
        for (const char* name : {"joinButton", "noThanksButton"}) {
            auto* button = row->findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr);
            EXPECT_GE(button->width(), button->sizeHint().width()) << name;
            EXPECT_LE(button->geometry().right(), row->contentsRect().right()) << name;
        }
        auto* by = row->findChild<SentenceLabel*>(QStringLiteral("invitedBy"));
        ASSERT_NE(by, nullptr);
        EXPECT_TRUE(by->drawnText().endsWith(QStringLiteral(" invited you")))
            << by->drawnText().toStdString();
        // As wide as the words whole, so that they show on its lines as drawn, not cut again by the label.
        EXPECT_GE(by->width(), by->minimumSizeHint().width());
        // The title on one line, cut once; its tooltip has the whole.
        auto* title = row->findChild<WrappingLabel*>(QStringLiteral("invitationTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_LT(title->height(), 2 * title->fontMetrics().lineSpacing());
        EXPECT_FALSE(title->showsWhole(title->text()));
        EXPECT_EQ(title->toolTip().toStdString(), invited.name);
        testing::saveLightAndDarkScreenshots(
            *section_, QStringLiteral("group-chats-invitation-at-280-%1").arg(skin ? "large-face" : "plain"));
    }
}

// An invitation to a chat with a short name in the buddy list at its default width (280 px, less the
// list's scroll bar), in the look's font and under a skin's larger face: the name shows whole on its one
// line, beside the buttons where they leave it room and above them where they don't, never cut by them.
TEST_F(InvitationInTheList, AShortChatNameShowsWholeAtTheListsDefaultWidth) {
    GroupChat invited = chat(1, 5);
    invited.name = "Engine Club";
    ada->handle(server::GroupChatInvite{.chat = invited, .from = "Ada"});
    for (const auto& [look, skin, beside] :
         {std::tuple{"the look's font", std::shared_ptr<SkinInUse>(), true},
          std::tuple{"a large face", large, false}}) {
        SCOPED_TRACE(look);
        QWidget* row = rowIn(skin);
        ASSERT_NE(row, nullptr);
        auto* title = row->findChild<WrappingLabel*>(QStringLiteral("invitationTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_TRUE(title->showsWhole(title->text())) << title->width() << " px";
        EXPECT_LT(title->height(), 2 * title->fontMetrics().lineSpacing());
        const QRect named(title->mapTo(row, QPoint()), title->size());
        for (const char* name : {"joinButton", "noThanksButton"}) {
            auto* button = row->findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr);
            EXPECT_GE(button->width(), button->sizeHint().width()) << name;
            EXPECT_LE(button->geometry().right(), row->contentsRect().right()) << name;
            EXPECT_FALSE(button->geometry().intersects(named)) << name;
            // Beside the name in the look's own font; under the large face the row is too narrow for both.
            EXPECT_EQ(button->geometry().top() < named.bottom(), beside) << name;
        }
        EXPECT_GE(row->height(), row->heightForWidth(row->width()));
        testing::saveLightAndDarkScreenshots(
            *section_, QStringLiteral("group-chats-short-invitation-%1").arg(skin ? "large-face" : "plain"));
    }
}

} // namespace
} // namespace velmorin
