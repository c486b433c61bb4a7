/*
 * Maps each kind of picture problem to one fixed sentence that names no file.
 */
#include "clientkit/session/records/picture_problem.hpp"

namespace velmorin {

// The sentences are null-terminated literals, so what() may hand out their data.
std::string_view PictureProblem::description(Kind kind) {
    switch (kind) {
    case Kind::unreadable:
        return "That file isn't a picture Velmorin can read. Try a PNG, JPEG, HEIC, GIF, or WebP.";
    case Kind::tooBig:
        return "That image is too detailed to fit in 1 MB, even shrunk. Try a simpler one.";
    case Kind::tooBigSmall:
        return "That picture is too detailed to fit in 128 KB, even at 128\u00D7128. Try a simpler one.";
    case Kind::tooBigAnimation:
        return "That animation is too big even at 128\u00D7128 (icons and props can be 256 KB animated). Try "
               "one "
               "with fewer frames or colors.";
    }
    // A value that matches no case ends here. With no default label above, a compiler can warn
    // when a newly added kind has no sentence.
    return "That file isn't a picture Velmorin can read.";
}

} // namespace velmorin
