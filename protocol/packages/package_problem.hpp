#pragma once
// The error a package reader throws: one sentence for the member. Each reader has its own type
// (Zip::Problem, Skins::Problem, SoundPacks::Problem) so a caller can tell where a problem came from.
#include <exception>
#include <ostream>
#include <string>
#include <utility>

namespace velmorin {

template <class Tag> class PackageProblem : public std::exception {
public:
    explicit PackageProblem(std::string description) : description_(std::move(description)) {}

    const std::string& description() const { return description_; }
    const char* what() const noexcept override { return description_.c_str(); }

    friend bool operator==(const PackageProblem& a, const PackageProblem& b) {
        return a.description_ == b.description_;
    }
    friend std::ostream& operator<<(std::ostream& out, const PackageProblem& problem) {
        return out << problem.description_;
    }

private:
    std::string description_;
};

} // namespace velmorin
