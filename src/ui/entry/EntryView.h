#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

class QWidget;
class TemplateItem;
class Waybill;
class WaybillTemplate;

// The widgets of a template's items laid over its form: bound to the open waybill's record
// in entry mode, inert in design mode (the designer moves them). The view owns the widgets
// and the ">>" pick buttons; the template owns the items and is never changed here.
class EntryView : public QObject {
    Q_OBJECT
public:
    enum class Mode { Entry, Design };

    EntryView(QWidget* form, Mode mode, QObject* parent = nullptr);
    ~EntryView() override;

    // Sizes the form to the template's paper and builds one widget per item, dropping
    // what was shown before; nothing: the form stays empty. The template must outlive what
    // the view shows of it (show another or nothing before it goes).
    void showTemplate(WaybillTemplate* model);
    WaybillTemplate* shownTemplate() const { return m_template; }
    // Entry mode: shows the waybill's template whenever it changes (and nothing while it has
    // none), with its fixed texts and number fields as the waybill says.
    void follow(Waybill& waybill);
    // The widgets built again from the template's items (the designer's undo).
    void rebuildItems();

    QWidget* widgetOf(const TemplateItem* item) const;
    TemplateItem* itemOf(const QObject* widget) const;
    QList<QWidget*> widgets() const;

    // Design mode: the widget of an item the template has just taken, or is about to lose.
    QWidget* addWidget(TemplateItem* item);
    void removeWidget(const TemplateItem* item);
    // Shows the item's position, size, font, alignment, text and barcode again, after the
    // designer changed them.
    void refresh(const TemplateItem* item);
    // Only the position and size again (an item dragged).
    void refreshGeometry(const TemplateItem* item);
    // Object names follow the sections (a save names them anew).
    void refreshNames();

    // Entry mode: the fixed-text items show these texts (by item index), and the boxes of
    // the number field (and every number item) cannot be typed in.
    void showLabelTexts(const QList<std::pair<int, QString>>& texts);
    void markNumberFields(const QString& numberField);

private:
    void clear();
    QWidget* build(TemplateItem* item);
    QWidget* buildEntryField(const TemplateItem& item);
    QWidget* buildTickBox(const TemplateItem& item);
    QWidget* buildLabel(const TemplateItem& item);
    QWidget* buildImage(const TemplateItem& item);
    QWidget* addPickButton(QWidget* field, bool receiver);
    void applyTabOrder();

    QPointer<QWidget> m_form;
    Mode m_mode;
    WaybillTemplate* m_template = nullptr;
    QHash<const TemplateItem*, QPointer<QWidget>> m_widgets;
    QHash<const QObject*, TemplateItem*> m_items; // the template's own items, by widget
    QHash<const TemplateItem*, QPointer<QWidget>> m_pickButtons;
};
