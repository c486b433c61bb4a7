/*
 * Reads the options of screenshot mode and lays the look of the pictures over the settings.
 * isolateSettings is the way in: it cuts the settings off from saving, writes the neutral values,
 * installs a given skin into a private folder, checks the colorway, and stores what came of both
 * as the appearance. The skin store finds that folder through SkinStore::folderOverride, a static
 * that SkinFolder sets while it lives, so two of them should not overlap. Problems with the look
 * are returned as text and don't stop the remaining steps.
 */
#include "app/screenshots/snapshots.hpp"

#include "app/shell/command_line.hpp"
#include "app/widgets/text/std_text.hpp"

#include "clientkit/appearance/skin_store.hpp"
#include "clientkit/platform/user_defaults.hpp"
#include "protocol/records/appearance/appearance_text.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <exception>
#include <iterator>

namespace velmorin {

std::optional<std::string> Snapshots::optionValue(const std::vector<std::string>& arguments,
                                                  std::string_view option) {
    const std::span<const std::string> options = CommandLine::optionsPart(arguments);
    const auto flag = std::ranges::find(options, option);
    // Both tests are needed, in this order: std::next may not be taken of the end. With "velmorin
    // --snapshots" the flag is found but is the last element, so there is no value.
    if (flag == options.end() || std::next(flag) == options.end()) {
        return std::nullopt;
    }
    return *std::next(flag);
}

std::optional<QString> Snapshots::requestedDirectory(const std::vector<std::string>& arguments) {
    const auto value = optionValue(arguments, "--snapshots");
    if (!value) {
        return std::nullopt;
    }
    // Each "wrote" line then names a path that holds from any folder.
    return QDir::cleanPath(QDir::current().absoluteFilePath(qs(*value)));
}

// The strings are spelled as std::string because a bare literal is a pointer, which can also
// convert to the variant's bool.
const std::map<std::string, Snapshots::Neutral>& Snapshots::neutralDefaults() {
    static const std::map<std::string, Neutral> table{
        {"screenName", std::string()},
        {"server", std::string("localhost")},
        {"avatar", std::string("\U0001F60E")},
        {"savePassword", true},
        {"encrypted", true},
        {"awayMessage", std::string("brb, microwaving leftover noodles")},
        {"transcripts.ims", true},
        {"transcripts.rooms", false},
        {"transcripts.timestamps", true},
        {"transcripts.folder", std::string("/home/you/Documents/Velmorin Logs")},
        {"chat.showTimestamps", true},
        {"plugins.aim", false},
    };
    return table;
}

std::string Snapshots::appearanceJson(const std::optional<std::string>& colorway,
                                      const std::optional<std::string>& skin) {
    Appearance appearance;
    appearance.colorway = colorway;
    appearance.skin = skin;
    // When no text can be made of the appearance, an empty JSON object stands in, so the caller
    // has something to store either way.
    return appearanceText(appearance).value_or("{}");
}

// The override is set only when the temporary folder really exists; otherwise the skin store keeps
// its usual folder and isValid tells the caller.
Snapshots::SkinFolder::SkinFolder()
    : folder_(std::make_unique<QTemporaryDir>(QDir::tempPath() + "/velmorin-snapshot-skins-XXXXXX")) {
    if (folder_->isValid()) {
        SkinStore::folderOverride = std::filesystem::path(folder_->path().toStdString()) / "Skins";
    }
}

// The override is cleared in the body, before the member folder_ is destroyed and takes the
// directory with it. It is reset, not put back to an earlier value.
Snapshots::SkinFolder::~SkinFolder() {
    if (folder_->isValid()) {
        SkinStore::folderOverride.reset();
    }
}

bool Snapshots::SkinFolder::isValid() const {
    return folder_->isValid();
}

QString Snapshots::SkinFolder::path() const {
    return folder_->path();
}

Snapshots::Isolated Snapshots::isolateSettings(UserDefaults& defaults,
                                               const std::vector<std::string>& arguments) {
    // Comes before the first set, so that the neutral values are not saved over the member's own.
    defaults.isolate();
    for (const auto& [key, value] : neutralDefaults()) {
        // The visit hands set the plain string or bool held in the variant, not the variant
        // itself.
        std::visit([&defaults, &key](const auto& v) { defaults.set(key, v); }, value);
    }
    Isolated isolated;
    std::optional<std::string> skin;
    if (const auto package = optionValue(arguments, "--skin")) {
        const auto cantWear = [&package](const std::string& why) {
            return "couldn't wear the skin " + *package + ": " + why;
        };
        QFile file(qs(*package));
        if (!file.open(QIODevice::ReadOnly)) {
            isolated.lookProblem = cantWear(file.errorString().toStdString());
        } else {
            const QByteArray bytes = file.readAll();
            // Has to exist before SkinStore::folder() is asked below, since its constructor is
            // what redirects the store.
            isolated.skins = std::make_unique<SkinFolder>();
            if (!isolated.skins->isValid()) {
                isolated.lookProblem = cantWear("no private folder could be made for it");
            } else {
                try {
                    const std::filesystem::path folder(isolated.skins->path().toStdString());
                    // Sound packs that come with the skin go beside "Skins" in the same temporary
                    // folder, so both vanish together.
                    const auto installed = SkinStore::install(
                        ByteView(reinterpret_cast<const uint8_t*>(bytes.constData()),
                                 static_cast<size_t>(bytes.size())),
                        SkinStore::folder(), folder / "Sound Packs",
                        [](ByteView) -> std::optional<std::string> { return std::nullopt; });
                    skin = installed.skin.id;
                } catch (const std::exception& error) {
                    // A failed install leaves skin empty, so the appearance below names no skin
                    // and the reason travels in lookProblem.
                    isolated.lookProblem = cantWear(error.what());
                }
            }
        }
    }
    const auto colorway = optionValue(arguments, "--colorway");
    // Only the first problem is kept: an unknown colorway is not reported when the skin already
    // failed. The known ids are joined with commas, two of them giving "a, b".
    if (colorway && !Colorway::builtIn(*colorway) && !isolated.lookProblem) {
        std::string known;
        for (const Colorway& each : Colorway::builtIn()) {
            known += (known.empty() ? "" : ", ") + each.id;
        }
        isolated.lookProblem =
            "there's no colorway called " + *colorway + " (the colorways are " + known + ")";
    }
    // Written even without either option or after a problem, so the member's own look is replaced
    // in each case.
    defaults.setJsonText("appearance", appearanceJson(colorway, skin));
    return isolated;
}

} // namespace velmorin
