#pragma once

#include "ContactIndex.h"
#include "TFrmGetData.h"

class QLineEdit;

// The sender or receiver picker: the list narrows at every keystroke in the search box.
class TFrmGetLink : public TFrmGetData {
    Q_OBJECT
public:
    TFrmGetLink(const QString& type, QWidget* parent = nullptr);

    QLineEdit* edtWhere = nullptr;

protected:
    void LoadRows() override;
    void AfterEdit() override { m_indexLoaded = false; }

private:
    QString m_type;
    ContactIndex m_index;
    bool m_indexLoaded = false;
};
