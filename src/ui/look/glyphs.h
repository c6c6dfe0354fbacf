// The small symbols of the rename rules sheet's buttons (the rule list's add, delete and move
// buttons, a condition's remove button), drawn in the button text colour at any size: the
// desktop's icon theme may lack them, or draw a minus that reads as a dash.
#pragma once

#include <QIcon>

class QWidget;

namespace tv::ui {

enum class Glyph { plus, minus, arrowUp, arrowDown, minusCircle };

// The glyph in `widget`'s button text colour.
QIcon glyphIcon(Glyph glyph, const QWidget *widget);

} // namespace tv::ui
