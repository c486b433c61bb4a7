#pragma once
// The error a package reader throws: one sentence for the member. Each reader has its own type
// (Zip::Problem, Skins::Problem, SoundPacks::Problem) so a caller can tell where a problem came from.
// A package's own file names and ids stand in it as outside pieces, so a window shows them isolated.
#include "protocol/records/sentence.hpp"

#include <exception>
#include <ostream>
#include <string>
#include <utility>

namespace velmorin {

template <class Tag> class PackageProblem : public std::exception {
public:
    explicit PackageProblem(Sentence sentence) : sentence_(std::move(sentence)) {}

    const Sentence& sentence() const { return sentence_; }
    // The sentence as written, for logs and comparisons.
    const std::string& description() const { return sentence_.sent(); }
    const char* what() const noexcept override { return sentence_.sent().c_str(); }

    friend bool operator==(const PackageProblem& a, const PackageProblem& b) {
        return a.sentence_ == b.sentence_;
    }
    friend std::ostream& operator<<(std::ostream& out, const PackageProblem& problem) {
        return out << problem.sentence_.sent();
    }

private:
    Sentence sentence_;
};

} // namespace velmorin
