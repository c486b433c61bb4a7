#pragma once
// What a skin adds to a buddy row: the selection surface behind the row under the pointer with its
// text shadow under the row's drawing, the skin's status icon in place of the status dot, and its
// marker beside the hovered row, still or moving ("bob", "blink"), and still whenever the desktop asks
// for reduced motion.
#include "protocol/packages/skins/skin_surface.hpp"

#include <QColor>
#include <QImage>
#include <QPersistentModelIndex>
#include <QRectF>

#include <functional>
#include <optional>
#include <string>

class QPainter;
class QStyleOptionViewItem;

namespace velmorin {

struct SkinInUse;

struct SkinRowDress {
    bool background = false;          // the selection surface was painted behind the row
    bool statusIcon = false;          // the skin's status icon was drawn in the status box
    std::optional<QColor> ink;        // the selection ink for the row's texts, while the pointer is on it
    bool skinFont = false;            // the skin gives the interface font: names keep its weight and slant
    std::optional<SkinShadow> shadow; // the selection's text shadow, while its surface shows
};

// The skin's status icon for a status word, fitted and centred in `box`; false when the skin has none.
// It stands on a disc of black or white where it doesn't read at 3:1 on `ground`, the row under it.
bool paintSkinStatusIcon(QPainter& painter, const SkinInUse& skin, const std::string& status,
                         const QRectF& box, const QColor& ground);

class SkinRowMarks {
public:
    SkinRowMarks();

    // How far the row's content moves right while the skin has a marker, so that the marker stands
    // 20 points before the content instead of over its status; 0 without a marker.
    int contentInset(const QStyleOptionViewItem& option) const;
    // Paints under a buddy row's own drawing; `statusBox` is the 12 × 12 place of its status.
    SkinRowDress paint(QPainter& painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                       const std::string& status, const QRectF& statusBox) const;
    // What `draw` paints of the row in `row`, over the dress's text shadow when it has one.
    static void paintShadowed(QPainter& painter, const SkinRowDress& dress, const QRect& row,
                              const std::function<void(QPainter&)>& draw);

private:
    void paintMarker(QPainter& painter, const SkinInUse& skin, const QStyleOptionViewItem& option,
                     bool active) const;
    static QImage markerPicture(const SkinInUse& skin);

    // The row under the pointer and since when, so a marker starts its motion when the pointer comes.
    mutable QPersistentModelIndex hovered_;
    mutable double hoveredSince_ = 0;
};

} // namespace velmorin
