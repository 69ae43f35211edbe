#pragma once

#include <QLabel>

// The control of a fixed-text item.
class ItemLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
};
