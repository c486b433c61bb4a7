#pragma once
// Cases for the keeping check: an outside connection's members in Qt's collections.
#include <QHash>
#include <QList>
#include <QString>

namespace velmorin {

class Peers {
    QHash<QString, int> warnedBy_;
    QList<QString> lines_;
    Keeping::MemberKeyed<QList<QString>> buddies_;
};

} // namespace velmorin
