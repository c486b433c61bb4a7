#include "clientkit/platform/user_defaults.hpp"

#include "clientkit/logging/log.hpp"
#include "clientkit/platform/file_replacement.hpp"
#include "clientkit/platform/store_notices.hpp"
#include "clientkit/platform/write_retry.hpp"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <nlohmann/json.hpp>

#include <cmath>

namespace velmorin {

using nlohmann::json;

struct UserDefaults::Store {
    json values = json::object();
    QString path; // empty for an in-memory store
    // Set while saves fail, so that a file that cannot be written is reported once, not on every change.
    bool unwritable = false;
    // While saves fail the file is tried again now and then, and once more as the program ends.
    WriteRetry retry{[this] { save(); }};
    // A burst of changes to one key (a slider dragged through its steps) settles into a write a while:
    // the first change is written at once, the ones that follow it within `settleMs` once, at the end.
    // A change to another key writes at once, with whatever was settling.
    static constexpr int settleMs = 250;
    QTimer settle;
    std::string settlingKey;
    bool pending = false;
    bool followsQuit = false;

    Store() {
        settle.setSingleShot(true);
        QObject::connect(&settle, &QTimer::timeout, &settle, [this] {
            if (pending) {
                pending = false;
                save();
                settle.start(settleMs);
            } else {
                settlingKey.clear();
            }
        });
    }
    ~Store() { flush(); }

    void changed(const std::string& key) {
        QCoreApplication* app = QCoreApplication::instance();
        if (app == nullptr || QThread::currentThread() != app->thread()) {
            save();
            return;
        }
        if (settle.isActive() && key == settlingKey) {
            pending = true;
            return;
        }
        pending = false;
        save();
        settlingKey = key;
        settle.start(settleMs);
        if (!followsQuit) {
            followsQuit = true;
            QObject::connect(app, &QCoreApplication::aboutToQuit, &settle, [this] { flush(); });
        }
    }
    // What is settling is written now.
    void flush() {
        if (pending) {
            pending = false;
            save();
        }
    }

    const json* find(std::string_view key) const {
        const auto it = values.find(std::string(key));
        return it == values.end() ? nullptr : &*it;
    }

    void save() {
        if (path.isEmpty()) {
            return;
        }
        QDir().mkpath(QFileInfo(path).absolutePath());
        const std::string text = values.dump(2, ' ', false, json::error_handler_t::replace);
        // The one writer keeps the old file whole when this fails, and tells the member.
        const auto failure = FileReplacement::replace(path.toStdString(), text);
        if (failure && !unwritable) {
            Log::app().error("settings file " + path.toStdString() + " could not be written (" +
                             failure->describe(path.toStdString()) + "); changes are kept for this run only");
        } else if (!failure && unwritable) {
            Log::app().info("settings file " + path.toStdString() + " is written again");
        }
        unwritable = failure.has_value();
        if (!unwritable) {
            retry.stop();
        } else {
            retry.failed();
        }
    }
};

namespace {

// Settings nest a few levels at most. A value nested deeper is damage or an attack: writing it back,
// comparing or copying it would recurse once per level and overflow the stack.
constexpr int mostNesting = 100;

// JSON text as a value, or a discarded value when it is not JSON or nests deeper than settings do. The
// parser itself keeps its levels on the heap, so reading any depth is safe.
json parseBounded(const char* begin, const char* end) {
    bool tooDeep = false;
    json parsed = json::parse(
        begin, end,
        [&tooDeep](int depth, json::parse_event_t event, json&) {
            if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
                depth >= mostNesting) {
                tooDeep = true;
                return false;
            }
            return true;
        },
        false);
    return tooDeep ? json(json::value_t::discarded) : parsed;
}

bool isWholeNumber(const json& value) {
    return value.is_number_integer() &&
           !(value.is_number_unsigned() && value.get<uint64_t>() > static_cast<uint64_t>(INT64_MAX));
}

template <class T> std::optional<T> readAs(const json* value);

template <> std::optional<std::string> readAs(const json* value) {
    if (value == nullptr || !value->is_string()) {
        return std::nullopt;
    }
    return value->get<std::string>();
}

template <> std::optional<bool> readAs(const json* value) {
    if (value == nullptr || !value->is_boolean()) {
        return std::nullopt;
    }
    return value->get<bool>();
}

template <> std::optional<int64_t> readAs(const json* value) {
    if (value == nullptr || !isWholeNumber(*value)) {
        return std::nullopt;
    }
    return value->get<int64_t>();
}

template <> std::optional<std::vector<std::string>> readAs(const json* value) {
    if (value == nullptr || !value->is_array()) {
        return std::nullopt;
    }
    std::vector<std::string> out;
    for (const json& element : *value) {
        auto text = readAs<std::string>(&element);
        if (!text) {
            return std::nullopt;
        }
        out.push_back(std::move(*text));
    }
    return out;
}

template <class T> std::optional<std::map<std::string, T>> readMap(const json* value) {
    if (value == nullptr || !value->is_object()) {
        return std::nullopt;
    }
    std::map<std::string, T> out;
    for (const auto& [key, element] : value->items()) {
        auto entry = readAs<T>(&element);
        if (!entry) {
            return std::nullopt;
        }
        out.emplace(key, std::move(*entry));
    }
    return out;
}

// Moves a settings file that is not a JSON object (or nests too deep, or can't be read as a file: a folder
// in its place) aside, under a name of its own, before anything can write over it; if it cannot be moved,
// this run keeps its settings in memory only. The member is told either way, once, in the window.
void keepDamagedFile(UserDefaults::Store& store) {
    const QString stamp = QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss");
    QString kept = store.path + ".damaged-" + stamp;
    for (int n = 2; QFileInfo::exists(kept); ++n) {
        kept = store.path + ".damaged-" + stamp + "-" + QString::number(n);
    }
    if (!FileReplacement::moveToFreeName(store.path.toStdString(), kept.toStdString())) {
        Log::app().error("settings file " + store.path.toStdString() + " is damaged; kept as " +
                         kept.toStdString() + ", starting with empty settings");
        StoreNotices::shared().setAsideAtStart(
            {.file = store.path.toStdString(), .keptAs = kept.toStdString()});
        return;
    }
    Log::app().error("settings file " + store.path.toStdString() +
                     " is damaged and could not be moved aside; settings will not be saved this time");
    StoreNotices::shared().setAsideAtStart({.file = store.path.toStdString(), .keptAs = std::nullopt});
    store.path.clear();
}

} // namespace

UserDefaults::UserDefaults(std::unique_ptr<Store> store) : store_(std::move(store)) {}
UserDefaults::~UserDefaults() = default;

UserDefaults& UserDefaults::standard() {
    static std::unique_ptr<UserDefaults> instance = atFile(standardPath());
    return *instance;
}

QString UserDefaults::standardPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           "/Velmorin/settings.json";
}

void UserDefaults::isolate() {
    // The values stay as read; only the file is let go, so nothing set from now on reaches it.
    store_->flush();
    store_->path.clear();
    store_->unwritable = false;
    store_->retry.stop();
}

std::unique_ptr<UserDefaults> UserDefaults::inMemory() {
    return std::unique_ptr<UserDefaults>(new UserDefaults(std::make_unique<Store>()));
}

std::unique_ptr<UserDefaults> UserDefaults::atFile(const QString& path) {
    auto store = std::make_unique<Store>();
    store->path = path;
    const QFileInfo info(path);
    if (!info.exists() && !info.isSymLink()) {
        return std::unique_ptr<UserDefaults>(new UserDefaults(std::move(store)));
    }
    // Anything in the file's place that doesn't read as a settings object is set aside: a folder, a file
    // that can't be read, an empty one, or one that isn't JSON.
    QFile file(path);
    json parsed;
    if (info.isFile() && file.open(QIODevice::ReadOnly)) {
        const QByteArray bytes = file.readAll();
        file.close();
        parsed = parseBounded(bytes.constData(), bytes.constData() + bytes.size());
    }
    if (parsed.is_object()) {
        store->values = std::move(parsed);
    } else {
        keepDamagedFile(*store);
    }
    return std::unique_ptr<UserDefaults>(new UserDefaults(std::move(store)));
}

bool UserDefaults::contains(std::string_view key) const {
    return store_->find(key) != nullptr;
}

std::optional<std::string> UserDefaults::string(std::string_view key) const {
    return readAs<std::string>(store_->find(key));
}

std::optional<bool> UserDefaults::flag(std::string_view key) const {
    return readAs<bool>(store_->find(key));
}

std::optional<int64_t> UserDefaults::integer(std::string_view key) const {
    return readAs<int64_t>(store_->find(key));
}

std::optional<double> UserDefaults::number(std::string_view key) const {
    const json* value = store_->find(key);
    if (value == nullptr || !value->is_number()) {
        return std::nullopt;
    }
    return value->get<double>();
}

std::optional<std::vector<std::string>> UserDefaults::strings(std::string_view key) const {
    return readAs<std::vector<std::string>>(store_->find(key));
}

std::optional<std::map<std::string, std::string>> UserDefaults::stringMap(std::string_view key) const {
    return readMap<std::string>(store_->find(key));
}

std::optional<std::map<std::string, int64_t>> UserDefaults::integerMap(std::string_view key) const {
    return readMap<int64_t>(store_->find(key));
}

std::optional<std::map<std::string, std::vector<std::string>>>
UserDefaults::stringListMap(std::string_view key) const {
    return readMap<std::vector<std::string>>(store_->find(key));
}

std::optional<std::string> UserDefaults::jsonText(std::string_view key) const {
    const json* value = store_->find(key);
    if (value == nullptr) {
        return std::nullopt;
    }
    return value->dump(-1, ' ', false, json::error_handler_t::replace);
}

namespace {

void store(UserDefaults& defaults, UserDefaults::Store& s, std::string_view key, json value,
           void (UserDefaults::*changed)(const QString&)) {
    const std::string name(key);
    const auto it = s.values.find(name);
    if (it != s.values.end() && *it == value) {
        return;
    }
    s.values[name] = std::move(value);
    s.changed(name);
    emit(defaults.*changed)(QString::fromStdString(name));
}

} // namespace

void UserDefaults::set(std::string_view key, std::string_view value) {
    store(*this, *store_, key, std::string(value), &UserDefaults::changed);
}
void UserDefaults::set(std::string_view key, bool value) {
    store(*this, *store_, key, value, &UserDefaults::changed);
}
void UserDefaults::set(std::string_view key, int64_t value) {
    store(*this, *store_, key, value, &UserDefaults::changed);
}
void UserDefaults::set(std::string_view key, double value) {
    // JSON holds no infinities or NaN; such a value removes the key rather than corrupting the file.
    if (!std::isfinite(value)) {
        remove(key);
        return;
    }
    store(*this, *store_, key, value, &UserDefaults::changed);
}
void UserDefaults::set(std::string_view key, const std::vector<std::string>& value) {
    store(*this, *store_, key, value, &UserDefaults::changed);
}
void UserDefaults::set(std::string_view key, const std::map<std::string, std::string>& value) {
    store(*this, *store_, key, value, &UserDefaults::changed);
}
void UserDefaults::set(std::string_view key, const std::map<std::string, int64_t>& value) {
    store(*this, *store_, key, value, &UserDefaults::changed);
}
void UserDefaults::set(std::string_view key, const std::map<std::string, std::vector<std::string>>& value) {
    store(*this, *store_, key, value, &UserDefaults::changed);
}

bool UserDefaults::setJsonText(std::string_view key, std::string_view text) {
    json parsed = parseBounded(text.data(), text.data() + text.size());
    if (parsed.is_discarded()) {
        return false;
    }
    store(*this, *store_, key, std::move(parsed), &UserDefaults::changed);
    return true;
}

void UserDefaults::remove(std::string_view key) {
    const std::string name(key);
    if (store_->values.erase(name) == 0) {
        return;
    }
    store_->changed(name);
    emit changed(QString::fromStdString(name));
}

std::vector<std::string> UserDefaults::keys() const {
    std::vector<std::string> out;
    for (const auto& [key, value] : store_->values.items()) {
        out.push_back(key);
    }
    return out;
}

} // namespace velmorin
