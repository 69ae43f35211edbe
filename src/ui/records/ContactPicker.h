#pragma once

#include "ContactIndex.h"
#include "RecordPicker.h"

class QLineEdit;

// The sender or receiver picker: the list narrows at every keystroke in the search box.
class ContactPicker : public RecordPicker {
    Q_OBJECT
public:
    ContactPicker(const QString& type, QWidget* parent = nullptr);

    QLineEdit* searchBox() const { return m_search; }

protected:
    void loadRows() override;
    void afterEdit() override { m_indexLoaded = false; }

private:
    QLineEdit* m_search = nullptr;
    QString m_type;
    ContactIndex m_index;
    bool m_indexLoaded = false;
};
