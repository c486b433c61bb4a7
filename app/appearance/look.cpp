#include "app/appearance/look.hpp"

namespace velmorin {

LookSource& LookSource::shared() {
    static LookSource* source = new LookSource;
    return *source;
}

void LookSource::setLook(Look look) {
    look_ = std::move(look);
    emit changed();
}

} // namespace velmorin
