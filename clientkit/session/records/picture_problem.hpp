#pragma once
// Why a picture could not be prepared for upload within the service's media limits. The preparation
// throws it; its sentence is what the member is shown.
#include <exception>
#include <string>
#include <string_view>

namespace velmorin {

class PictureProblem : public std::exception {
public:
    enum class Kind {
        // No picture could be read, or it could not be encoded again.
        unreadable,
        // A backdrop stays above the upload limit at every quality.
        tooBig,
        // A still prop or icon stays above its limit.
        tooBigSmall,
        // An animated prop or icon stays above its limit.
        tooBigAnimation,
    };

    explicit PictureProblem(Kind kind) : kind_(kind) {}

    Kind kind() const { return kind_; }
    // The sentence for the member.
    const char* what() const noexcept override { return description(kind_).data(); }

    static std::string_view description(Kind kind);

private:
    Kind kind_;
};

} // namespace velmorin
