#pragma once

#include <QWidget>
#include <memory>

class EntryView;
class QLabel;
class WaybillTemplate;

// The design canvas: the template's form picture with its items built in design mode.
class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    explicit DesignCanvas(QWidget* parent = nullptr);
    ~DesignCanvas() override;

    void loadTemplate(int templateId);
    // The template's picture behind the items, or the paper's edge when it has none.
    void showPicture();
    WaybillTemplate* model() const { return m_template.get(); }
    EntryView* view() const { return m_view; }

    QWidget* formPanel() const { return m_form; }
    QLabel* formPicture() const { return m_formPicture; }

private:
    QLabel* m_formPicture = nullptr;
    QWidget* m_form = nullptr;
    std::unique_ptr<WaybillTemplate> m_template;
    EntryView* m_view = nullptr; // lets go of the template before it goes
};
