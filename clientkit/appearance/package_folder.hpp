#pragma once
// The file work shared by the skin and sound-pack installers: a hidden folder to gather a package's
// files in, and the final step that puts it in place of the older copies without ever losing them.
#include "protocol/packages/bytes.hpp"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmorin {

struct PackageFolders {
    PackageFolders() = delete;

    // A hidden folder ".installing-" + a fresh upper-case UUID inside `into`, removed however the
    // install ends. Names beginning with "." are never listed, so one left by a crash stays invisible.
    class Staging {
    public:
        explicit Staging(const std::filesystem::path& into);
        ~Staging();
        Staging(const Staging&) = delete;
        Staging& operator=(const Staging&) = delete;
        const std::filesystem::path& path() const { return path_; }

    private:
        std::filesystem::path path_;
    };

    // Writes the bytes, creating missing parent folders; throws std::filesystem::filesystem_error.
    static void write(const std::filesystem::path& path, ByteView bytes);
    // The whole file; throws std::filesystem::filesystem_error.
    static Bytes read(const std::filesystem::path& path);
    // The whole file, or nothing when it can't be read or is larger than `limit` bytes.
    static std::optional<Bytes> readIfAny(const std::filesystem::path& path,
                                          std::optional<std::uintmax_t> limit = std::nullopt);

    // Moves `staging` to `target`. The older copies (and `target` itself) are first moved aside, under
    // their own names, into a hidden folder ".replaced-" + the staging folder's UUID beside `target`, and
    // deleted only once the move has succeeded; when it fails they are put back and the failure is
    // thrown. A copy that can't be set aside (or lies in another folder) stays where it is, as a failed
    // delete would.
    static void replace(const std::filesystem::path& staging, const std::filesystem::path& target,
                        const std::vector<std::filesystem::path>& older);

    // Settles what installs cut short by a crash left in the folder, keeping the member's last whole
    // install: copies set aside for an install whose staging folder is still there go back (that install
    // never took their place); those whose install finished are deleted; every staging folder goes.
    // Run before any install into the folder starts.
    static void recover(const std::filesystem::path& folder);

    // The folder's sub-folders whose names don't begin with ".", by name in code-point order (the
    // directory itself lists in no order); nothing when it can't be read.
    static std::vector<std::filesystem::path> subfolders(const std::filesystem::path& folder);
    // Positions of the names in the file browser's order: case ignored, digit runs by their value;
    // equal names keep their order.
    static std::vector<std::size_t> browserOrder(const std::vector<std::string>& names);
    template <class T, class Name> static std::vector<T> inBrowserOrder(std::vector<T> items, Name name) {
        std::vector<std::string> names;
        for (const T& item : items) {
            names.push_back(name(item));
        }
        std::vector<T> sorted;
        for (const std::size_t index : browserOrder(names)) {
            sorted.push_back(std::move(items[index]));
        }
        return sorted;
    }

    // How folders are moved; tests make a move fail here, which permissions can't do for root.
    using Move = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;
    static void useMove(Move move);
};

} // namespace velmorin
