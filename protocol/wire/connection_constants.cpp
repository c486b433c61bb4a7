/*
 * Builds the version texts; clientField extends display, so both show the same numbers.
 */
#include "protocol/wire/connection_constants.hpp"

namespace velmorin {

std::string VelmorinVersion::display() {
    return std::string(marketing) + " (" + std::to_string(build) + ")";
}

std::string VelmorinVersion::clientField() {
    return "Velmorin " + display();
}

} // namespace velmorin
