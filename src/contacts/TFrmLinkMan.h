#pragma once

#include "TFrmQuy.h"

class QLineEdit;

// The sender ("S") or receiver ("R") manager: search by name, company or address.
class TFrmLinkMan : public TFrmQuy {
    Q_OBJECT
public:
    TFrmLinkMan(const QString& type, QWidget* parent = nullptr);
    // The definition of the managers' and pickers' lists of that type.
    static TFormObj LinkQuery(const QString& type, const QString& orderBy);

    QLineEdit* edtWhere = nullptr;

protected:
    void BuildWhere() override;
};
