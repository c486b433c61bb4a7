#pragma once
// The client's settings ("user defaults"): one JSON file in the config folder, keyed by dotted names.
// Reads are typed, and a value of the wrong type reads as missing, so a damaged or hand-edited file
// can never feed the client a value of a shape it does not expect. Every write replaces the file
// atomically. An in-memory instance serves tests and screenshot mode.
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmorin {

class UserDefaults : public QObject {
    Q_OBJECT

public:
    ~UserDefaults() override;

    // The settings of this installation, in the platform's config folder.
    static UserDefaults& standard();
    static std::unique_ptr<UserDefaults> inMemory();
    // Settings kept in the given file; a missing or unreadable file starts empty. A file that is not a
    // JSON object, or nests deeper than settings ever do, is moved aside (to "<path>.damaged-<UTC time>")
    // and logged before anything is saved. A file that cannot be written is logged once while it fails.
    static std::unique_ptr<UserDefaults> atFile(const QString& path);
    static QString standardPath();

    bool contains(std::string_view key) const;
    std::optional<std::string> string(std::string_view key) const;
    std::optional<bool> flag(std::string_view key) const;
    std::optional<int64_t> integer(std::string_view key) const;
    // Integers read as numbers too.
    std::optional<double> number(std::string_view key) const;
    std::optional<std::vector<std::string>> strings(std::string_view key) const;
    std::optional<std::map<std::string, std::string>> stringMap(std::string_view key) const;
    std::optional<std::map<std::string, int64_t>> integerMap(std::string_view key) const;
    std::optional<std::map<std::string, std::vector<std::string>>> stringListMap(std::string_view key) const;
    // A value kept as JSON text, for records that their own coding reads back.
    std::optional<std::string> jsonText(std::string_view key) const;

    void set(std::string_view key, std::string_view value);
    void set(std::string_view key, const char* value) { set(key, std::string_view(value)); }
    void set(std::string_view key, bool value);
    void set(std::string_view key, int64_t value);
    void set(std::string_view key, int value) { set(key, static_cast<int64_t>(value)); }
    void set(std::string_view key, double value);
    void set(std::string_view key, const std::vector<std::string>& value);
    void set(std::string_view key, const std::map<std::string, std::string>& value);
    void set(std::string_view key, const std::map<std::string, int64_t>& value);
    void set(std::string_view key, const std::map<std::string, std::vector<std::string>>& value);
    // Fails (returns false, changes nothing) when the text is not JSON or nests deeper than settings do.
    bool setJsonText(std::string_view key, std::string_view json);
    void remove(std::string_view key);
    // From now on keeps values in memory only, starting from those read; the file stays as it was.
    void isolate();
    // Every key, for moving settings between installations.
    std::vector<std::string> keys() const;

    // Opaque; public only so the implementation's helpers can name it.
    struct Store;

signals:
    // Emitted once per real change of a key's value (an equal write is silent).
    void changed(const QString& key);

private:
    explicit UserDefaults(std::unique_ptr<Store> store);
    std::unique_ptr<Store> store_;
};

} // namespace velmorin
