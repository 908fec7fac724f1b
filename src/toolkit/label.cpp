/*
 * Sets the caption, then resizes the label to fit it.
 */
#include "toolkit/label.h"

namespace toolkit {

Label::Label(QWidget *parent) : QLabel(parent) {}

void Label::setText(const QString &text)
{
    QLabel::setText(text);
    // Must follow the text change; resize keeps the top-left corner.
    resize(sizeHint());
}

} // namespace toolkit
