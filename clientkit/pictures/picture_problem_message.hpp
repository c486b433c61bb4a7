#pragma once
// The sentence a member sees for a picture problem with the file they picked. The problem's own
// description, without any file name, is what goes to the operators.
#include "clientkit/session/records/picture_problem.hpp"
#include "protocol/records/sentence.hpp"

#include <string>
#include <string_view>

namespace velmorin {

// For an unreadable file the last component of `path` between typographic quotation marks, a piece of
// its own; the other problems read the same as their description.
Sentence message(const PictureProblem& problem, std::string_view path);

} // namespace velmorin
