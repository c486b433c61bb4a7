#pragma once
// Screenshot mode: "--snapshots <folder>" renders the demonstration scenes into the folder and ends.
// "--colorway <id>" and "--skin <package>" choose the look of the pictures, "--dark" draws them dark.
#include "protocol/records/members/member_summary.hpp"

#include <QImage>
#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

class QTemporaryDir;
class QWidget;

namespace velmorin {

class ChatClient;
class UserDefaults;
struct SnapshotScene;

struct Snapshots {
    // The element after the first occurrence of the option, even one beginning with "--"; the
    // program's own path counts as an element. Absent when the option is missing or last.
    static std::optional<std::string> optionValue(const std::vector<std::string>& arguments,
                                                  std::string_view option);
    // The value of "--snapshots" as an absolute folder, relative paths against the working folder.
    static std::optional<QString> requestedDirectory(const std::vector<std::string>& arguments);

    using Neutral = std::variant<std::string, bool>;
    // The settings every picture shows in place of the member's own.
    static const std::map<std::string, Neutral>& neutralDefaults();
    // The JSON of the pictures' appearance: only the colorway and skin given, unchecked.
    static std::string appearanceJson(const std::optional<std::string>& colorway,
                                      const std::optional<std::string>& skin);

    // Where a skin given with "--skin" is installed for the run: a private folder the skin store
    // reads in place of the member's, removed with this object.
    class SkinFolder {
    public:
        SkinFolder();
        ~SkinFolder();
        SkinFolder(const SkinFolder&) = delete;
        SkinFolder& operator=(const SkinFolder&) = delete;
        bool isValid() const;
        QString path() const;

    private:
        std::unique_ptr<QTemporaryDir> folder_;
    };

    // What isolating the settings leaves: the skin folder when "--skin" named a readable file (keep it
    // for as long as the mode runs), and why the skin can't be worn when it can't ("--skin" named a file
    // that can't be read or doesn't install), so that the mode says so instead of drawing without it.
    struct Isolated {
        std::unique_ptr<SkinFolder> skins;
        std::optional<std::string> lookProblem;
    };
    // The settings the session already holds stop being saved, and the neutral values and the
    // appearance of the command line lie over the member's.
    static Isolated isolateSettings(UserDefaults& defaults, const std::vector<std::string>& arguments);
    // The demonstration content (demo_data.cpp); every name and address in it is invented.
    // Each value in it that a server or another member would send — a name, a status, a message, a
    // topic — passes through sampleText as it is filled in: as written, unless a test puts hostile
    // text in its place to sweep the windows. An empty function restores the written text.
    using TextFunction = std::function<std::string(const std::string&)>;
    static void replaceOutsideText(TextFunction replace);
    struct Lobby {
        std::string category;
        std::string name;
        std::string topic;
        std::string scene;
        int64_t count = 0;
    };
    // The rows of the demonstration session's room directory.
    static const std::vector<Lobby>& hubLobbies();
    // Three White Pages rows.
    static std::vector<MemberSummary> demoResults();
    // A new session over the given settings with inert sources, never connected and signed off.
    static std::unique_ptr<ChatClient> inertClient(UserDefaults& defaults);
    // A new session over the given settings, never connected, filled with a member who is signed on
    // and busy; each scene takes a fresh one.
    static std::unique_ptr<ChatClient> demoClient(UserDefaults& defaults);
    // The id of the demonstration session's group chat.
    static constexpr std::string_view demoGroupChat = "engine-club";
    // A 640 by 400 picture of sky, sun and two hills.
    static QImage sampleLandscape();

    // Makes the sample sessions and the scenes' windows off screen, and 1.5 s later writes each
    // scene into the folder as "<id>.png", printing "wrote <path>" for each; the process then ends,
    // with status 0 only when every scene was written (each failure is said on standard error).
    // "--dark" among the arguments draws the scenes dark unless the look fixes light or dark.
    static void run(const QString& directory, UserDefaults& defaults,
                    const std::vector<std::string>& arguments);
    // Stops the run (a quit, a signal): no picture is taken after this, also while the windows close.
    // Its status: 0 only when every scene was written before.
    static int stop();
    // A frameless window of the scene's size that never reaches a screen, holding the view in the
    // look's frame: what a scene's picture is taken of.
    static QWidget* sceneWindow(const SnapshotScene& scene, QWidget* view);
};

// An outside value of the demonstration content as it is filled in (see replaceOutsideText).
std::string sampleText(const std::string& text);

} // namespace velmorin
