#ifndef VELMORIN_PROTOCOL_RECORDS_CODING_DECODE_ERROR_HPP
#define VELMORIN_PROTOCOL_RECORDS_CODING_DECODE_ERROR_HPP
// Why a JSON value failed to decode into a record: the kind, the path of member names and array
// positions from the outermost value, and a short description.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace velmorin {

class DecodeError : public std::exception {
public:
    enum class Kind { wrongType, missingKey, invalidValue };
    using PathItem = std::variant<std::string, std::size_t>;

    DecodeError(Kind kind, std::vector<PathItem> path, std::string description);

    Kind kind() const { return kind_; }
    const std::vector<PathItem>& path() const { return path_; }
    const std::string& description() const { return description_; }
    // The path written as `a.b[0].c`, empty for the outermost value.
    std::string pathText() const;
    const char* what() const noexcept override { return message_.c_str(); }

    // Puts `step` in front of the path: decoders name their steps as the error passes outward.
    void addOuterStep(PathItem step);

private:
    void composeMessage();

    Kind kind_;
    std::vector<PathItem> path_;
    std::string description_;
    std::string message_;
};

// Encoding fails only for values JSON cannot hold (a non-finite number, a text that is not UTF-8).
class EncodeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace velmorin

#endif // VELMORIN_PROTOCOL_RECORDS_CODING_DECODE_ERROR_HPP
