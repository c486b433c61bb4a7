/*
 * Words a picture problem for the member: an unreadable file is named by its last path component,
 * while the size problems share the fixed description.
 */
#include "clientkit/pictures/picture_problem_message.hpp"

namespace velmorin {
namespace {

// The last component of a path, ignoring trailing slashes.
std::string_view lastComponent(std::string_view path) {
    // "/a/pic.png/" gives "pic.png". Stopping at one character keeps "/" from being emptied here;
    // the search below then leaves an empty name for it.
    while (path.size() > 1 && path.back() == '/') {
        path.remove_suffix(1);
    }
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

} // namespace

Sentence message(const PictureProblem& problem, std::string_view path) {
    switch (problem.kind()) {
    case PictureProblem::Kind::unreadable:
        return Sentence::of(
            "\u201C%1\u201D isn't a picture Velmorin can read. Try a PNG, JPEG, HEIC, GIF, or WebP.",
            {lastComponent(path)});
    case PictureProblem::Kind::tooBig:
    case PictureProblem::Kind::tooBigSmall:
    case PictureProblem::Kind::tooBigAnimation:
        break;
    }
    return Sentence::words(PictureProblem::description(problem.kind()));
}

} // namespace velmorin
