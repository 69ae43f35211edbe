#pragma once

#include <QWidget>

// The millimetre grid over the form picture while designing: a dot every millimetre, a
// stronger one every centimetre. Lies under the items and takes no mouse events.
class MmGrid : public QWidget {
    Q_OBJECT
public:
    explicit MmGrid(QWidget* surface);

protected:
    void paintEvent(QPaintEvent* event) override;
};
