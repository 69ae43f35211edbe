#pragma once

#include <QLabel>

// The control of a picture item: its file's picture stretched over the bounds.
class ItemImage : public QLabel {
    Q_OBJECT
public:
    explicit ItemImage(QWidget* parent = nullptr) : QLabel(parent) { setScaledContents(true); }
};
