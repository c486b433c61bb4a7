/*
 * Builds a small symbol-and-caption row from an optional verdict, with words and symbol taken from
 * EvidenceMarks::mark() and the colour chosen here.
 */
#include "app/admin/evidence_marks.hpp"

#include "app/admin/admin_look.hpp"
#include "app/admin/evidence_marks_rules.hpp"
#include "app/widgets/text/std_text.hpp"

#include <QHBoxLayout>
#include <QLabel>

namespace velmorin {

EvidenceCheck::EvidenceCheck(std::optional<bool> verified, QWidget* parent) : QWidget(parent) {
    setObjectName("evidenceCheck");
    const std::optional<EvidenceMarks::Mark> mark = EvidenceMarks::mark(verified);
    // An explicit hide() keeps the widget hidden when its parent is shown, and the zero fixed size
    // leaves it no room. The early return means it has no layout or children.
    if (!mark) {
        hide();
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        setFixedSize(0, 0);
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(3);
    const AdminLook::Ink ink = mark->verified ? &AdminLook::green : &AdminLook::orange;
    row->addWidget(AdminLook::symbol(mark->symbol, ink, 11));
    QLabel* label = AdminLook::caption(std::string(mark->label));
    label->setObjectName("markLabel");
    label->setWordWrap(false);
    AdminLook::makeColored(*label, ink);
    row->addWidget(label);
    setToolTip(qs(mark->help));
}

} // namespace velmorin
