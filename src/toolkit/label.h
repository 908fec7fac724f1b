// A label that sizes itself to its text and keeps its left edge.
#pragma once

#include <QLabel>

namespace toolkit {

class Label : public QLabel {
    Q_OBJECT

public:
    explicit Label(QWidget *parent = nullptr);

    // Hides QLabel::setText so that every caption the tool sets resizes the label.
    void setText(const QString &text);
};

} // namespace toolkit
