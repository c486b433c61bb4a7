#include "app/widgets/text_lines.hpp"

#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace velmorin::TextLines {

int layOut(QTextLayout& layout, int width) {
    layout.beginLayout();
    qreal height = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(std::max(width, 1));
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    layout.endLayout();
    return static_cast<int>(std::ceil(height));
}

} // namespace velmorin::TextLines
