#pragma once

#include <QWidget>
#include <memory>

class QLabel;
class TPFObj;

// The design canvas: the template's form picture with its items built in design mode.
class TFrmModel : public QWidget {
    Q_OBJECT
public:
    explicit TFrmModel(QWidget* parent = nullptr);
    ~TFrmModel() override;

    void LoadModel(int modelId);
    TPFObj* Model() const { return FPFObj.get(); }

    QWidget* pnlPrint = nullptr;
    QLabel* Image1 = nullptr;

private:
    std::unique_ptr<TPFObj> FPFObj;
};
