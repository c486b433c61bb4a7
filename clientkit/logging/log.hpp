#pragma once
// The three named log channels. Every call goes to the system log and to the diagnostic log.
// Never pass passwords, codes, tokens, keys or message contents.
#include <string>
#include <string_view>

namespace velmorin {

class LogChannel {
public:
    explicit LogChannel(std::string category);

    const std::string& category() const { return category_; }
    void info(std::string_view message) const;
    void error(std::string_view message) const;

private:
    std::string category_;
};

namespace Log {
const LogChannel& connection();
const LogChannel& session();
const LogChannel& app();
} // namespace Log

} // namespace velmorin
