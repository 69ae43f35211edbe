#pragma once

#include <QMainWindow>

// The main window: the chosen template's form picture with its fill-in fields.
class TFrmWNPrint : public QMainWindow {
    Q_OBJECT
public:
    explicit TFrmWNPrint(QWidget* parent = nullptr);
};
