#pragma once

#include <QDialog>

// The base of every table window: modal, with a hook that runs once when first shown.
class TFrmRoot : public QDialog {
    Q_OBJECT
public:
    explicit TFrmRoot(QWidget* parent = nullptr);

protected:
    virtual void AfterShow() {}
    void showEvent(QShowEvent* event) override;

private:
    bool m_shown = false;
};
