#pragma once
// A helper object that lives as a child of the widget it serves, one of its kind per widget: found again
// among the children by its type, or made by `make` (which parents it) when there is none yet.
#include <QObject>

namespace velmorin {

template <class Helper, class Make> Helper& keptChild(const QObject& owner, Make make) {
    for (QObject* child : owner.children()) {
        if (auto* found = dynamic_cast<Helper*>(child); found != nullptr) {
            return *found;
        }
    }
    return *make();
}

} // namespace velmorin
