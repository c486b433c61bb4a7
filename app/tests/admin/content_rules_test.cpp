// The content panes' rules without widgets: the rooms filter, selection and texts; the problems'
// kinds and member links; the audit log's columns.
#include "app/admin/admin_tables.hpp"
#include "app/admin/audit_pane_rules.hpp"
#include "app/admin/gallery_pane_rules.hpp"
#include "app/admin/pictures_pane_rules.hpp"
#include "app/admin/problems_pane_rules.hpp"
#include "app/admin/rooms_pane_rules.hpp"
#include "app/tests/sentence_words.hpp"

#include <QLocale>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace velmorin {
namespace {

// Gives each rooms test a filled-in room with the owner number fixed at 10001. Flags, counts and
// reports stay at their defaults, so a test sets just the ones it is about. The parameters run
// name, owner, category, topic by how often tests vary them, but the designated initialisers must
// follow the struct's declaration order or the code won't compile.
AdminRoom room(std::string name, std::string owner = "sk8rgrrl", std::string category = "Chat",
               std::string topic = {}) {
    return AdminRoom{.name = std::move(name),
                     .category = std::move(category),
                     .topic = std::move(topic),
                     .owner = std::move(owner),
                     .ownerNumber = 10001};
}

TEST(RoomsRules, FilterTrimsBlanksFoldsCaseAndSearchesFourFields) {
    // The four rooms are picked so that most filters below can hit through one field alone:
    // "Tabletop" occurs just in a topic, "Music" just as a category and "MARIE" just as an owner.
    // The results are positions in this vector, not copies of rooms.
    const std::vector<AdminRoom> rooms{room("Lounge", "Ada"), room("Straße", "Grace"),
                                       room("Den", "Linus", "Games", "Tabletop nights"),
                                       room("Attic", "MARIE", "Music")};
    struct Case {
        std::string filter;
        std::vector<std::size_t> shown;
    };
    // Blank filters, empty or whitespace only, show every room instead of none. "STRASSE" has
    // seven letters and "Straße" six, so comparing character by character after lowercasing could
    // not match them; folding turns ß into ss first.
    for (const Case& c : std::vector<Case>{
             {"", {0, 1, 2, 3}},
             {" \t ", {0, 1, 2, 3}},
             {"\tlounge  ", {0}},
             {"STRASSE", {1}},  // full case folding, not a UTF-16 compare
             {"tabletop", {2}}, // only in the topic
             {"marie", {3}},    // the owner
             {"music", {3}},    // the category
         }) {
        // The filter is streamed into the message because all cases share this one line, and a
        // failure would otherwise not say which case broke.
        EXPECT_EQ(AdminRoomsRules::shown(rooms, c.filter), c.shown) << c.filter;
    }
    // The server's order is kept, never sorted.
    EXPECT_EQ(AdminRoomsRules::shown(rooms, "e"), (std::vector<std::size_t>{0, 1, 2, 3}));
}

// Canonically equivalent strings look the same to a reader but differ in their bytes, so a plain
// substring search would miss a room depending on which keyboard or system typed its name.
TEST(RoomsRules, FilterMatchesCanonicallyEquivalentText) {
    const std::string composed = "Caf\u00E9";    // é as one scalar
    const std::string decomposed = "Cafe\u0301"; // e and a combining acute
    struct Case {
        std::string name;
        std::string filter;
        std::vector<std::size_t> shown;
    };
    // Both spellings are tried on both sides, then together with case folding, since folding É
    // must still lead to the same letter as a plain e with an accent after it. The last row guards
    // the opposite mistake: in the decomposed spelling the bytes of "cafe" really are a prefix of
    // the name, and a raw search would report a match.
    for (const Case& c : std::vector<Case>{
             {composed, composed, {0}},
             {composed, decomposed, {0}},
             {decomposed, composed, {0}},
             {decomposed, "CAFE\u0301", {0}},
             {decomposed, "caf\u00C9", {0}},
             {decomposed, "cafe", {}}, // a bare e is not an é, however the room spells it
         }) {
        // The name sits in the topic behind "At the ", so the match has to be found in the middle
        // of a field. The other fields contain nothing like it and can't produce a hit by
        // accident.
        EXPECT_EQ(AdminRoomsRules::shown({room("Den", "Ada", "Chat", "At the " + c.name)}, c.filter), c.shown)
            << c.name << " / " << c.filter;
    }
}

TEST(RoomsRules, Texts) {
    // Only a count of exactly one takes the singular; zero is worded like the larger numbers.
    EXPECT_EQ(AdminRoomsRules::placeholder(12),
              "12 member rooms. Built-in rooms are set in velmorind itself.");
    EXPECT_EQ(AdminRoomsRules::placeholder(1), "1 member room. Built-in rooms are set in velmorind itself.");
    EXPECT_EQ(AdminRoomsRules::placeholder(0), "0 member rooms. Built-in rooms are set in velmorind itself.");

    // One room is changed step by step through the rest of this test, so each expectation depends
    // on the assignments above it. Moving a block changes what the later ones see.
    AdminRoom lounge = room("Lounge");
    // A room without reports gets an empty cell, not "0".
    EXPECT_EQ(AdminRoomsRules::reportsCell(lounge), "");
    lounge.reports = 3;
    EXPECT_EQ(AdminRoomsRules::reportsCell(lounge), "3");
    // The alarm follows the open reports, not the total: three settled reports leave it off, and
    // one open report turns it on below. The open ones are part of the total, hence "3 (1 open)"
    // and not 4.
    EXPECT_FALSE(AdminRoomsRules::reportsAlarming(lounge));
    lounge.openReports = 1;
    EXPECT_EQ(AdminRoomsRules::reportsCell(lounge), "3 (1 open)");
    EXPECT_TRUE(AdminRoomsRules::reportsAlarming(lounge));
    EXPECT_EQ(AdminRoomsRules::reportsText(lounge), "3, 1 open (under Reports)");

    // Compared as a Sentence, so the owner's name has to be marked as an outside piece while the
    // number is added as the pane's own words.
    EXPECT_EQ(AdminRoomsRules::ownerText(lounge), Sentence::outside("sk8rgrrl") + "  #10001");
    // Zero counts as plural here too, and the locked note is appended after the head count instead
    // of replacing it.
    for (const auto& [count, locked, text] :
         std::vector<std::tuple<int64_t, bool, std::string>>{{1, false, "1 person in it"},
                                                             {0, false, "0 people in it"},
                                                             {5, true, "5 people in it \u00B7 locked"}}) {
        lounge.count = count;
        lounge.locked = locked;
        EXPECT_EQ(AdminRoomsRules::nowText(lounge), text);
    }
    // The titles name what a click will do next, not the present state: a room that isn't hidden
    // offers to hide it, and a pinned one offers to unpin it.
    EXPECT_EQ(AdminRoomsRules::hideTitle(lounge), "Hide from Directory");
    EXPECT_EQ(AdminRoomsRules::pinTitle(lounge), "Pin to Top");
    lounge.hidden = lounge.pinned = true;
    EXPECT_EQ(AdminRoomsRules::hideTitle(lounge), "Show in Directory");
    EXPECT_EQ(AdminRoomsRules::pinTitle(lounge), "Unpin");
    EXPECT_EQ(AdminRoomsRules::deleteTitle(lounge).sent(), "Delete Lounge?");
    EXPECT_EQ(AdminRoomsRules::deleteMessage(lounge).sent(),
              "Everyone in it is shown out, and doors that led here disappear. sk8rgrrl can't undo this.");
    // The builder varies nothing but the name, and the list holds the fixed words expected before
    // and after it.
    testing::expectWordsKept(
        [](const std::string& name) { return AdminRoomsRules::deleteTitle(AdminRoom{.name = name}); },
        {"Delete ", "?"});
    // Here the varied field is the owner, because the message names the person who can't undo the
    // deletion and not the room.
    testing::expectWordsKept(
        [](const std::string& name) { return AdminRoomsRules::deleteMessage(AdminRoom{.owner = name}); },
        {"Everyone in it is shown out, and doors that led here disappear. ", " can't undo this."});

    // Categories are edited as text with one per line. An empty entry keeps its line, so {"", "B"}
    // starts with a line break, while an empty list gives empty text.
    EXPECT_EQ(AdminRoomsRules::categoryText({"A", "B"}), "A\nB");
    EXPECT_EQ(AdminRoomsRules::categoryText({"", "B"}), "\nB");
    EXPECT_EQ(AdminRoomsRules::categoryText({}), "");
    // The "Member Rooms" choice is put in front of the configured categories, so a configured
    // category sits one place further along in the choices than in its own list.
    EXPECT_EQ(AdminRoomsRules::categoryChoices({"Games", "Music"}),
              (std::vector<std::string>{"Member Rooms", "Games", "Music"}));
    // Whitespace alone doesn't count as a new owner. This check only decides whether the hand-over
    // is possible; it doesn't trim what gets sent.
    EXPECT_FALSE(AdminRoomsRules::canHandOver(" \t "));
    EXPECT_TRUE(AdminRoomsRules::canHandOver("  Ada "));
}

// The mixed-case name must come through unchanged, although the filter above ignores case.
TEST(RoomsRules, ActionsTargetTheNameAsSent) {
    AdminRoom lounge = room("LoUnGe");
    // Each toggle reads the room's current flag to choose between two opposite actions, so the
    // same call gives "hideRoom" now and "showRoom" once the flag is set.
    EXPECT_EQ(AdminRoomsRules::toggleHidden(lounge), (AdminAction{.kind = "hideRoom", .target = "LoUnGe"}));
    EXPECT_EQ(AdminRoomsRules::togglePinned(lounge), (AdminAction{.kind = "pinRoom", .target = "LoUnGe"}));
    lounge.hidden = lounge.pinned = true;
    EXPECT_EQ(AdminRoomsRules::toggleHidden(lounge), (AdminAction{.kind = "showRoom", .target = "LoUnGe"}));
    EXPECT_EQ(AdminRoomsRules::togglePinned(lounge), (AdminAction{.kind = "unpinRoom", .target = "LoUnGe"}));
    // No text goes along with a deletion, and an empty reason is passed on as an empty string.
    EXPECT_EQ(AdminRoomsRules::act(AdminActionKind::deleteRoom, lounge, std::nullopt, ""),
              (AdminAction{.kind = "deleteRoom", .target = "LoUnGe", .reason = ""}));
    // The new owner's name keeps its surrounding blanks, even though canHandOver looks past them.
    EXPECT_EQ(AdminRoomsRules::act(AdminActionKind::transferRoom, lounge, " Ada "),
              (AdminAction{.kind = "transferRoom", .target = "LoUnGe", .text = " Ada "}));
    // The edited text is forwarded whole: the blank line, the trailing space and the
    // near-duplicate "A " all stay. There is no target, since the action replaces a list and
    // doesn't concern one room.
    EXPECT_EQ(AdminRoomsRules::setCategories("A\n\nA "),
              (AdminAction{.kind = "setCategories", .text = "A\n\nA "}));
}

TEST(ProblemsRules, KindsFilterOnlyInTheClientByTheExactWord) {
    // The ids start at 1 while the results are positions from 0, so "upload" gives 0 and 3 for the
    // problems with ids 1 and 4. Id 3 is left out because its capital U makes it a different word.
    std::vector<AdminProblem> problems{{.id = 1, .kind = "upload"},
                                       {.id = 2, .kind = "quota"},
                                       {.id = 3, .kind = "Upload"},
                                       {.id = 4, .kind = "upload"}};
    // "all" is a choice of its own that lets every kind through, not a kind to compare with.
    EXPECT_EQ(AdminProblemsRules::shown(problems, "all"), (std::vector<std::size_t>{0, 1, 2, 3}));
    EXPECT_EQ(AdminProblemsRules::shown(problems, "upload"), (std::vector<std::size_t>{0, 3}));
    EXPECT_TRUE(AdminProblemsRules::shown(problems, "app").empty());
    EXPECT_EQ(AdminProblemsRules::label("signin"), "Signing in");
    // A kind without a label of its own is shown as the raw word, so a problem of an unfamiliar
    // kind still has something to display.
    EXPECT_EQ(AdminProblemsRules::label("quota"), "quota");
    // This has to be an ASSERT: calling front() or back() on an empty list is undefined, so the
    // test must stop here if the list is wrong.
    ASSERT_EQ(AdminProblemsRules::kinds().size(), 7u);
    EXPECT_EQ(AdminProblemsRules::kinds().front().label, "Everything");
    EXPECT_EQ(AdminProblemsRules::kinds().back().label, "Server errors");
    // "problems" names the table being asked for, not one of the kinds above. The chosen kind
    // never enters the query, which is why changing the filter needs no new request.
    EXPECT_EQ(AdminProblemsRules::query(), (AdminQuery{.kind = "problems", .limit = 500}));
}

// The title is what people read and the reference is what the link looks up. They differ only when
// a problem carries both a name and a number: the name is shown, the number is passed.
TEST(ProblemsRules, TheLinkShowsTheNameAndPassesTheNumber) {
    const AdminProblem both{.member = "Ada", .memberNumber = 42};
    EXPECT_EQ(AdminProblemsRules::memberTitle(both), "Ada");
    EXPECT_EQ(AdminProblemsRules::memberReference(both), "#42");
    // With one of the two missing, the other serves for both purposes. A number gets its # in
    // either role, a name stays bare.
    const AdminProblem number{.memberNumber = 7};
    EXPECT_EQ(AdminProblemsRules::memberTitle(number), "#7");
    EXPECT_EQ(AdminProblemsRules::memberReference(number), "#7");
    const AdminProblem name{.member = "Grace"};
    EXPECT_EQ(AdminProblemsRules::memberTitle(name), "Grace");
    EXPECT_EQ(AdminProblemsRules::memberReference(name), "Grace");
    // With neither name nor number there is no title at all, not an empty one, so a caller can
    // tell that there is nothing to link.
    EXPECT_EQ(AdminProblemsRules::memberTitle(AdminProblem{}), std::nullopt);
}

TEST(AuditRules, Columns) {
    EXPECT_EQ(AdminAuditRules::who({.actor = "cli"}), "Command line");
    // Only the exact word "cli" is translated. A different case or a trailing space leaves the
    // actor as it came, so such a name isn't passed off as the command line.
    EXPECT_EQ(AdminAuditRules::who({.actor = "CLI"}), "CLI");
    EXPECT_EQ(AdminAuditRules::who({.actor = "cli "}), "cli ");
    EXPECT_EQ(AdminAuditRules::member({.target = 42}), "#42");
    // An entry that concerns no member leaves the column empty instead of showing a number.
    EXPECT_EQ(AdminAuditRules::member({}), "");
    EXPECT_EQ(AdminAuditRules::query(), (AdminQuery{.kind = "audit", .limit = 500}));
}

// Only kind and status vary between the uploads. Name, emoji, holders, rooms and the starter flag
// stay at their defaults, and the tests below rely on that for their "nothing set" cases.
AdminMedia upload(std::string kind, std::string status) {
    return AdminMedia{.info = MediaInfo{.id = "m1",
                                        .kind = std::move(kind),
                                        .width = 1600,
                                        .height = 900,
                                        .bytes = 1'234'567,
                                        .status = std::move(status)},
                      .owner = "sk8rgrrl",
                      .ownerNumber = 10001};
}

TEST(PicturesRules, KindAndStatusWords) {
    EXPECT_EQ(AdminPicturesRules::kindWord(upload("prop", "approved").info), "Prop");
    EXPECT_EQ(AdminPicturesRules::kindWord(upload("icon", "approved").info), "Icon");
    EXPECT_EQ(AdminPicturesRules::kindWord(upload("lobby", "approved").info), "Backdrop");
    EXPECT_EQ(AdminPicturesRules::badge(upload("prop", "pending").info).text, "Waiting");
    EXPECT_EQ(AdminPicturesRules::badge(upload("prop", "rejected").info).text, "Turned down");
    // A status that is neither pending nor rejected falls through to "Approved" on the badge. The
    // starter box below is stricter, so a "held" prop wears this badge and still gets no starter
    // title.
    EXPECT_EQ(AdminPicturesRules::badge(upload("prop", "held").info).text, "Approved");
    // The starter box only for exactly "approved".
    AdminMedia prop = upload("prop", "approved");
    EXPECT_EQ(AdminPicturesRules::starterTitle(prop), "Add to Starter Box");
    // The picture's id travels in the action's text, not in its target, and the starter flag
    // decides whether it is added or removed.
    EXPECT_EQ(AdminPicturesRules::starter(prop), (AdminAction{.kind = "addStarterProp", .text = "m1"}));
    prop.starter = true;
    EXPECT_EQ(AdminPicturesRules::starterTitle(prop), "Take Out of Starter Box");
    EXPECT_EQ(AdminPicturesRules::starter(prop), (AdminAction{.kind = "removeStarterProp", .text = "m1"}));
    EXPECT_EQ(AdminPicturesRules::starterTitle(upload("prop", "held")), std::nullopt);
    // Being approved is not enough; the kind must be a prop as well.
    EXPECT_EQ(AdminPicturesRules::starterTitle(upload("lobby", "approved")), std::nullopt);
    // Turning down is refused for a picture that already is turned down; a "held" one can still
    // be.
    EXPECT_FALSE(AdminPicturesRules::canTurnDown(upload("prop", "rejected").info));
    EXPECT_TRUE(AdminPicturesRules::canTurnDown(upload("prop", "held").info));
}

TEST(PicturesRules, LinesBannersAndAspect) {
    // The size line uses the default locale for its decimal separator. Without a fixed one, a
    // machine set to German would give "1,2 MB" and fail the comparison.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(AdminPicturesRules::sizeLine(upload("lobby", "approved").info), "1600\u00D7900 \u00B7 1.2 MB");
    AdminMedia prop = upload("prop", "approved");
    // The two spaces after the closing quote are intended: one stands on each side of the emoji,
    // and an empty emoji leaves both behind.
    EXPECT_EQ(AdminPicturesRules::useLine(prop).sent(), "Prop \u201C\u201D  \u00B7 0 people have it");
    prop.name = "Top Hat";
    prop.emoji = "\U0001F3A9";
    prop.holders = 1;
    EXPECT_EQ(AdminPicturesRules::useLine(prop).sent(),
              "Prop \u201CTop Hat\u201D \U0001F3A9 \u00B7 1 person has it");
    // The starter box wins over the count. One holder is still set from above, but the line says
    // everyone has it.
    prop.starter = true;
    EXPECT_EQ(AdminPicturesRules::useLine(prop).sent(),
              "Prop \u201CTop Hat\u201D \U0001F3A9 \u00B7 in the starter box, so everyone has it");
    // Icons are described by the rooms that use them, not by holders. With rooms present the line
    // begins "Backdrop of" for this kind too, and the names are joined by commas in the order
    // given.
    AdminMedia icon = upload("icon", "approved");
    EXPECT_EQ(AdminPicturesRules::useLine(icon).sent(), "Not used by any room.");
    icon.rooms = {"Lounge", "Den"};
    EXPECT_EQ(AdminPicturesRules::useLine(icon).sent(), "Backdrop of Lounge, Den.");

    // The first app has nothing waiting and is dropped, so the positions in the result no longer
    // match the input: banners[0] comes from the second entry.
    const auto banners = AdminPicturesRules::banners(
        {{.app = "plonko", .name = "Plonko", .pictures = 0},
         {.app = "social", .name = "Social", .pictures = 1},
         {.app = "art", .name = "Art", .pictures = 2, .url = "https://art.example/review"}});
    ASSERT_EQ(banners.size(), 2u);
    EXPECT_EQ(banners[0].text.sent(), "1 picture waiting on Social");
    // An app without a review address still gets its banner, only without a button.
    EXPECT_EQ(banners[0].button, std::nullopt);
    EXPECT_EQ(banners[1].text.sent(), "2 pictures waiting on Art");
    EXPECT_EQ(banners[1].button, Sentence::of("Review on %1", {"Art"}));

    MediaInfo flat{.width = 300, .height = 0};
    // A height of zero is treated as one, which gives 300 / 1 = 300 and avoids a division by zero.
    // The same width at height 150 gives 2.
    EXPECT_DOUBLE_EQ(AdminPicturesRules::aspect(flat), 300.0);
    flat.height = 1;
    EXPECT_DOUBLE_EQ(AdminPicturesRules::aspect(flat), 300.0);
    flat.height = 150;
    EXPECT_DOUBLE_EQ(AdminPicturesRules::aspect(flat), 2.0);
    EXPECT_EQ(AdminPicturesRules::address(MediaInfo{.previewURL = "https://x.example/p.png"}),
              QUrl(QStringLiteral("https://x.example/p.png")));
    // Without a preview address the result is absent, not an empty QUrl, so the caller can check
    // one thing before loading.
    EXPECT_EQ(AdminPicturesRules::address(MediaInfo{}), std::nullopt);
    // The default locale belongs to the whole process and outlives this test, so it is handed back
    // to the system's here.
    QLocale::setDefault(QLocale::system());
}

TEST(PicturesRules, Actions) {
    std::vector<AdminMedia> media{upload("prop", "pending"), upload("lobby", "approved")};
    EXPECT_EQ(AdminPicturesRules::approve(media[0]), (AdminAction{.kind = "approveMedia", .text = "m1"}));
    EXPECT_EQ(AdminPicturesRules::reject(media[0], ""),
              (AdminAction{.kind = "rejectMedia", .reason = "", .text = "m1"}));
}

// The share's own id "s1" and the content's id "pixel.skin" are different things: links and
// actions use the first, the description prints the second.
AdminGalleryShare share(std::string status, int64_t openReports = 0) {
    return AdminGalleryShare{.item = GalleryItem{.share = "s1",
                                                 .kind = "skin",
                                                 .id = "pixel.skin",
                                                 .name = "Pixel",
                                                 .sharer = "Ada",
                                                 .bytes = 48'000,
                                                 .status = std::move(status)},
                             .sharerNumber = 42,
                             .openReports = openReports};
}

TEST(GalleryRules, BadgesInOrder) {
    struct Case {
        std::string status;
        int64_t reports;
        std::string text;
    };
    // The status is looked at before the reports: three open reports don't change "Waiting", and
    // two don't change "Taken down". "Reported" needs a count above zero on a share that would
    // otherwise read "Public". The last row covers both fallbacks at once, an unknown status and a
    // negative count.
    for (const Case& c : std::vector<Case>{{"waiting", 3, "Waiting"},
                                           {"rejected", 0, "Turned down"},
                                           {"removed", 2, "Taken down"},
                                           {"public", 0, "Public"},
                                           {"public", 1, "Reported"},
                                           {"odd", -1, "Public"}}) {
        EXPECT_EQ(AdminGalleryRules::badge(share(c.status, c.reports)).text, c.text) << c.status;
    }
}

TEST(GalleryRules, Texts) {
    AdminGalleryShare pixel = share("public", 1);
    EXPECT_EQ(AdminGalleryRules::description(pixel.item).sent(),
              "\u201CPixel\u201D, a skin (pixel.skin) shared by Ada.");
    // The author comes from the item itself and may differ from the sharer, so it is added as a
    // claim. While it is empty the whole clause is left out.
    pixel.item.author = "Grace";
    EXPECT_EQ(AdminGalleryRules::description(pixel.item).sent(),
              "\u201CPixel\u201D, a skin (pixel.skin) shared by Ada, made by Grace (as it says).");
    pixel.item.kind = "sounds";
    EXPECT_EQ(AdminGalleryRules::kindWord(pixel.item), "Sound pack");
    EXPECT_EQ(AdminGalleryRules::rowCaption(pixel.item).sent(), "Sound pack \u00B7 Ada");
    for (const auto& [gets, text] : std::vector<std::pair<int64_t, std::string>>{
             {0, "0 members got it."}, {1, "1 member got it."}, {2, "2 members got it."}}) {
        pixel.item.gets = gets;
        EXPECT_EQ(AdminGalleryRules::getsLine(pixel.item), text);
    }
    EXPECT_EQ(AdminGalleryRules::reportsLine(pixel), "1 open report about it, under Reports.");
    pixel.openReports = 2;
    EXPECT_EQ(AdminGalleryRules::reportsLine(pixel), "2 open reports about it, under Reports.");
    pixel.openReports = 0;
    // With no open reports the line disappears entirely, unlike the count of members above, which
    // is spelled out even at zero.
    EXPECT_EQ(AdminGalleryRules::reportsLine(pixel), std::nullopt);
    EXPECT_FALSE(AdminGalleryRules::why(pixel.item).has_value());
    pixel.item.reason = "Stolen art";
    // Following the optional with -> is valid only because a reason was set on the line before;
    // without one there is no sentence to read.
    EXPECT_EQ(AdminGalleryRules::why(pixel.item)->sent(), "Why: Stolen art");
    pixel.decidedBy = "sk8rgrrl";
    EXPECT_EQ(AdminGalleryRules::decidedBy(pixel)->sent(), "Decided by sk8rgrrl.");
    // The names in the sentence are outside pieces: shown on a line, copied as sent.
    pixel.item.name = "Pi\u2028xel";
    const Sentence described = AdminGalleryRules::description(pixel.item);
    // The two forms are checked apart: the sent text must still hold the separator, the shown line
    // must not.
    EXPECT_NE(described.sent().find("Pi\u2028xel"), std::string::npos);
    EXPECT_FALSE(OutsideText::joinedShown(OutsideText::mixedLine(described)).contains(QChar::LineSeparator));
    // The status picks which set of decisions applies. A share that was taken down has none left
    // to make.
    EXPECT_EQ(AdminGalleryRules::decision(share("waiting").item), AdminGalleryRules::Decision::waiting);
    EXPECT_EQ(AdminGalleryRules::decision(share("public").item), AdminGalleryRules::Decision::published);
    EXPECT_EQ(AdminGalleryRules::decision(share("removed").item), AdminGalleryRules::Decision::none);
}

TEST(GalleryRules, TheGalleryLinkIsOneEscapedSegmentOnTheSignedOnHost) {
    AdminGalleryShare pixel = share("public");
    EXPECT_EQ(AdminGalleryRules::galleryLink("velmorin.example", pixel),
              "https://velmorin.example/gallery/s1");
    // The link is built from the signed-on host, so without one there is no link.
    EXPECT_EQ(AdminGalleryRules::galleryLink(std::nullopt, pixel), std::nullopt);
    // Unescaped, the slash would leave the gallery path, and the question mark and hash would
    // start a query and a fragment. Escaped, the whole id remains one path segment; the dots need
    // no escape there.
    pixel.item.share = "../admin?x=1#y";
    // An IPv6 host needs square brackets in a URL, because its colons would otherwise read as the
    // start of a port.
    EXPECT_EQ(AdminGalleryRules::galleryLink("::1", pixel), "https://[::1]/gallery/..%2Fadmin%3Fx%3D1%23y");
    // Escaping can't help with these. Dots pass through it unchanged, and URL handling resolves
    // "." and ".." as steps in the path, while an empty id would point at the gallery itself.
    for (const char* id : {".", "..", ""}) {
        pixel.item.share = id;
        EXPECT_EQ(AdminGalleryRules::galleryLink("velmorin.example", pixel), std::nullopt) << id;
    }
    // Host and id are the same as in the first case, so the status alone withholds the link: a
    // share that isn't public has no page to open.
    EXPECT_EQ(AdminGalleryRules::galleryLink("velmorin.example", share("waiting")), std::nullopt);
}

TEST(GalleryRules, PolicyAndActions) {
    // The index refers to the list from policyChoices(), so the two must keep the same order;
    // "reported" is the second entry there.
    EXPECT_EQ(AdminGalleryRules::policyIndex("reported"), 1u);
    // An unknown or missing policy selects nothing, so the pane doesn't present a choice the
    // server never reported.
    EXPECT_EQ(AdminGalleryRules::policyIndex("sometimes"), std::nullopt);
    EXPECT_EQ(AdminGalleryRules::policyIndex(std::nullopt), std::nullopt);
    EXPECT_EQ(AdminGalleryRules::policyChoices()[1].text, "Only new members, and those who've been reported");
    EXPECT_EQ(AdminGalleryRules::policy("off"), (AdminAction{.kind = "galleryApproval", .text = "off"}));
    EXPECT_TRUE(AdminGalleryRules::policy("off").needsPassword());
    const AdminGalleryShare pixel = share("waiting");
    // Shares are named in the action's target, while pictures put their id in the text.
    EXPECT_EQ(AdminGalleryRules::approve(pixel), (AdminAction{.kind = "approveShare", .target = "s1"}));
    EXPECT_EQ(AdminGalleryRules::reject(pixel, ""),
              (AdminAction{.kind = "rejectShare", .target = "s1", .reason = ""}));
    EXPECT_EQ(AdminGalleryRules::takeDown(pixel, "x"),
              (AdminAction{.kind = "takeDownShare", .target = "s1", .reason = "x"}));
}

} // namespace
} // namespace velmorin
