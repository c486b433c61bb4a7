// The screenshot scenes and the windows of a signed-on member, filled with what a hostile server
// could send in every outside field — names, statuses, profiles, rooms, balloons, messages, country
// codes, the welcome avatar, the operators' panes: nothing on screen draws it as markup or takes it for
// a mnemonic, no inserted character changes it, and each selectable label and text view copies it
// back exactly.
#include "app/tests/app_test_support.hpp"
#include "app/tests/outside_text_support.hpp"
#include "app/tests/scene_test_support.hpp"

#include <set>

namespace velmorin {
namespace {

// The demonstration content's outside values replaced for as long as the object lives.
class HostileContent {
public:
    explicit HostileContent(Snapshots::TextFunction replace) {
        Snapshots::replaceOutsideText(std::move(replace));
    }
    ~HostileContent() { Snapshots::replaceOutsideText({}); }
    HostileContent(const HostileContent&) = delete;
    HostileContent& operator=(const HostileContent&) = delete;
};

struct Fill {
    const char* name;
    Snapshots::TextFunction replace;
    testing::Hovers hovers = testing::Hovers::none;
};

const Fill fills[] = {
    {"markup around every value",
     [](const std::string& text) {
         return "<h1 style=\"color:red\">" + text +
                " Ada & Bo</h1><img src=x width=900>"
                "<a href=\"https://evil.example\">Click here</a>";
     },
     testing::Hovers::everySpot},
    {"a 300-character address for every value", [](const std::string&) { return testing::longAddress(); }},
    {"names of dots and spaces",
     [](const std::string& text) { return std::string(text.size() % 2 == 0 ? " .. " : ". . ."); }},
    {"characters a copy must keep",
     [](const std::string& text) { return text + ' ' + testing::exactCharacters.toStdString(); }},
};

TEST(OutsideTextScenes, EverySceneShowsHostileContentAsItCame) {
    for (const Fill& fill : fills) {
        SCOPED_TRACE(fill.name);
        HostileContent hostile(fill.replace);
        testing::SceneWindows scenes;
        // The avatar the sign-on window shows is the one the last server welcomed the member with.
        scenes.defaults->set("avatar", fill.replace("\U0001F600"));
        scenes.open([](const std::string&) { return true; });
        // The windows a signed-on member opens from the buddy list, the operators' inbox and the rooms.
        WindowRegistry demo(scenes.sessions[SampleSession::demo], *scenes.defaults);
        WindowRegistry host(scenes.sessions[SampleSession::host], *scenes.defaults);
        for (const char* kind : {"main", "chatlogs", "find", "settings", "admin", "directory"}) {
            ASSERT_NE(demo.open(kind), nullptr) << kind;
        }
        for (const char* buddy : {"n00b", "xxfoxxx", "dialupdave", "cactusjack"}) {
            demo.open("im", buddy);
            demo.open("profile", buddy);
        }
        demo.open("room", "the lobby");
        host.open("hostchat", "rollerqueen");
        QTest::qWait(100);
        EXPECT_TRUE(testing::onScreen(fill.replace("n00b"))) << "the windows show the hostile content";
        const std::vector<std::string> faults = testing::faultsOnScreen(fill.hovers);
        // Each kind of fault once, so that none is lost past the printer's limit.
        const std::set<std::string> kinds(faults.begin(), faults.end());
        EXPECT_TRUE(kinds.empty()) << ::testing::PrintToString(
            std::vector<std::string>(kinds.begin(), kinds.end()));
    }
}

} // namespace
} // namespace velmorin
