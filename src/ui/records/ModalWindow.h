#pragma once

#include <QDialog>

// The base of every table window: modal, with a hook that runs once when first shown.
class ModalWindow : public QDialog {
    Q_OBJECT
public:
    explicit ModalWindow(QWidget* parent = nullptr);

protected:
    virtual void afterShow() {}
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
};
