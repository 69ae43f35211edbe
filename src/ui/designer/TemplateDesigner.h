#pragma once

#include "DesignCanvas.h"
#include "DesignController.h"
#include "DesignHistory.h"
#include "MemDataSet.h"

#include <QDialog>
#include <QPointer>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QGraphicsScene;
class QGraphicsView;
class QSortFilterProxyModel;
class QSpinBox;
class QTableView;
class QToolButton;
class QWidget;
class TemplateItem;

// "模板设计": the template's header, its items on the design canvas, the field list, and
// the font, position and type toolbars. Saving writes the whole template and closes.
class TemplateDesigner : public QDialog {
    Q_OBJECT
public:
    explicit TemplateDesigner(QWidget* parent = nullptr);
    ~TemplateDesigner() override;

    void openTemplate(int templateId);
    // 退出, Escape and closing the window: unsaved changes are saved, dropped or kept open
    // as the user answers "是否保存修改？".
    void reject() override;
    bool validateName();
    void storeHeader();
    void itemSelected(QWidget* control);
    void applyPanel();

    // The commands.
    void saveTemplate();     // 保存模板
    void reloadTemplate();   // 刷新
    void newBlankTemplate(); // 新增模板 → 空白模板
    // 新增模板 → 从标准标签: a new template laid out as that stock label.
    void openStock(const QString& name);
    void deleteTemplate();    // 删除当前模板
    void exportTemplate();    // 导出模板
    void importTemplate();    // 导入模板
    void addSelectedFields(); // 添加选定项目
    void addText();           // 添加文本
    void addPicture();        // 添加图片
    void deleteSelectedItems();
    // Empty path: asks for the file.
    void chooseBackground(const QString& path = {}); // 背景图
    void clearBackground();                          // 清空背景
    void applyBigMarker();                           // 大头笔效果
    void undo();
    void redo();
    // The canvas shown larger or smaller; bounds stay in surface pixels.
    void setZoom(double factor);
    double zoom() const { return m_zoom; }
    // Alignment of the selection: "left", "right", "top", "down".
    void alignSelection(const QString& side);

    QStringList& templateNames() { return m_templateNames; } // every template name, from the main window

    const QStringList& templateNames() const { return m_templateNames; }
    DesignCanvas* canvas() const { return m_canvas; }
    DesignController* designer() const { return m_designer; }
    QWidget* currentItem() const { return m_currentItem; }

    QLineEdit* templateNameBox() const { return m_templateName; }
    QLineEdit* descBox() const { return m_desc; }
    QComboBox* carrierBox() const { return m_carrier; } // 快递公司, chosen or typed
    QDoubleSpinBox* paperWidthBox() const { return m_paperWidth; }
    QDoubleSpinBox* paperHeightBox() const { return m_paperHeight; }
    QSpinBox* fontSizeBox() const { return m_fontSize; }
    QSpinBox* offsetLeftBox() const { return m_offsetLeft; }
    QSpinBox* offsetTopBox() const { return m_offsetTop; }
    QComboBox* fontNameBox() const { return m_fontName; }
    QSpinBox* itemFontSizeBox() const { return m_itemFontSize; }
    QToolButton* boldButton() const { return m_bold; }
    QToolButton* italicButton() const { return m_italic; }
    QToolButton* underlineButton() const { return m_underline; }
    QToolButton* strikeOutButton() const { return m_strikeOut; }
    QToolButton* alignLeftButton() const { return m_alignLeft; }
    QToolButton* alignCenterButton() const { return m_alignCenter; }
    QToolButton* alignRightButton() const { return m_alignRight; }
    QLabel* fieldLabel() const { return m_fieldLabel; }
    QSpinBox* itemWidthBox() const { return m_itemWidth; }
    QSpinBox* itemHeightBox() const { return m_itemHeight; }
    QSpinBox* itemLeftBox() const { return m_itemLeft; }
    QSpinBox* itemTopBox() const { return m_itemTop; }
    QSpinBox* tabOrderBox() const { return m_tabOrder; }
    QComboBox* dateTypeBox() const { return m_dateType; }
    QComboBox* dataFromBox() const { return m_dataFrom; }
    QLineEdit* textBox() const { return m_text; }
    QLineEdit* imagePathBox() const { return m_imagePath; }
    QCheckBox* barTextBox() const { return m_barText; }
    QComboBox* barKindBox() const { return m_barKind; } // 文字, or the barcode the item is drawn as
    QComboBox* rotateBox() const { return m_rotate; }
    // An address item: its block's region printed in the 省/市/区 boxes (true) or in the address.
    QComboBox* regionBox() const { return m_region; }
    QLabel* barFitLabel() const { return m_barFit; } // says when the code cannot fit the item's width
    QLabel* mmLabel() const { return m_mm; }         // the item's place and size in millimetres
    QComboBox* kindBox() const { return m_kind; }
    QTableView* fieldList() const { return m_fieldList; }
    QCheckBox* fontToolBox() const { return m_fontTools; }
    QCheckBox* snapGridBox() const { return m_snapGrid; } // 1毫米网格, remembered
    QCheckBox* alignToolBox() const { return m_alignTools; }
    QWidget* toolPanel() const { return m_toolPanel; }
    QWidget* bottomPanel() const { return m_bottomPanel; }
    MemDataSet& fieldRows() { return m_fields; } // the field list
    const MemDataSet& fieldRows() const { return m_fields; }

private:
    MemDataSet m_fields;
    QCheckBox* m_alignTools = nullptr;
    QCheckBox* m_fontTools = nullptr;
    QTableView* m_fieldList = nullptr;
    QComboBox* m_fontName = nullptr;
    QStringList m_templateNames;
    QWidget* m_barPanel = nullptr;
    QWidget* m_toolPanel = nullptr;
    QWidget* m_textPanel = nullptr;
    QWidget* m_sourcePanel = nullptr;
    QWidget* m_imagePanel = nullptr;
    QGraphicsView* m_formView = nullptr;
    QLabel* m_fieldLabel = nullptr;
    QWidget* m_bottomPanel = nullptr;
    QLabel* m_mm = nullptr;
    QLabel* m_fontColor = nullptr;
    QLabel* m_color = nullptr;
    QLabel* m_barFit = nullptr;
    QDoubleSpinBox* m_paperWidth = nullptr;
    QSpinBox* m_itemWidth = nullptr;
    QSpinBox* m_offsetTop = nullptr;
    QLineEdit* m_text = nullptr;
    QSpinBox* m_itemTop = nullptr;
    QSpinBox* m_tabOrder = nullptr;
    QLineEdit* m_templateName = nullptr;
    QSpinBox* m_offsetLeft = nullptr;
    QSpinBox* m_itemLeft = nullptr;
    QLineEdit* m_imagePath = nullptr;
    QDoubleSpinBox* m_paperHeight = nullptr;
    QSpinBox* m_itemHeight = nullptr;
    QSpinBox* m_itemFontSize = nullptr;
    QSpinBox* m_fontSize = nullptr;
    QLineEdit* m_desc = nullptr;
    QComboBox* m_carrier = nullptr;
    QComboBox* m_rotate = nullptr;
    QComboBox* m_region = nullptr;
    QWidget* m_regionPanel = nullptr;
    QComboBox* m_kind = nullptr;
    QComboBox* m_dateType = nullptr;
    QComboBox* m_dataFrom = nullptr;
    QComboBox* m_barKind = nullptr;
    QCheckBox* m_barText = nullptr;
    QCheckBox* m_snapGrid = nullptr;
    QToolButton* m_alignRight = nullptr;
    QToolButton* m_alignLeft = nullptr;
    QToolButton* m_alignCenter = nullptr;
    QToolButton* m_underline = nullptr;
    QToolButton* m_italic = nullptr;
    QToolButton* m_bold = nullptr;
    QToolButton* m_strikeOut = nullptr;
    // The whole design as the save would write it: header, items, picture.
    QByteArray designState() const;
    void buildLayout();
    QWidget* buildHeader();
    QWidget* buildFontTool();
    QWidget* buildPositionTool();
    QWidget* buildTypePanel();
    QWidget* buildFieldColumn();
    void loadHeader();
    void loadItemGrid();
    void refreshShowFlags();
    void loadPanel(QWidget* control);
    // The position boxes show where the item stands.
    void showPlace(const TemplateItem& item);
    void switchTypePanels();
    // The red note when the item's barcode cannot fit its width.
    void showBarFit(QWidget* control);
    void showMillimetres();
    // The millimetre grid shown and snapped to, or neither, as its box says.
    void applyGrid();
    // One toolbar setting applied to every selected item.
    void applyToSelection(const std::function<void(TemplateItem&)>& apply, bool includePictures = false);
    void chooseColor(bool font);
    DesignHistory::Snapshot snapshot() const;
    void restore(const DesignHistory::Snapshot& items);
    void beforeChange();
    // The canvas takes the paper size of the header boxes at once.
    void resizeCanvas();
    // A new item stands at the centre of the canvas area in view, each further one offset.
    QPoint newItemPlace(const QSize& size);
    // The template takes the item there; the answer is its widget, in design state.
    QWidget* addItem(TemplateItem item);
    // Boxes of the panel: while one is being edited its changes are one undo step.
    void watchEdit(QWidget* box);

    int m_templateId = 0;
    QPointer<DesignCanvas> m_canvas;
    QPointer<DesignController> m_designer;
    QPointer<QWidget> m_currentItem;
    bool m_applyEnabled = false;
    QGraphicsView* formView() const { return m_formView; } // shows the canvas at the chosen zoom
    QGraphicsScene* m_scene = nullptr;
    QWidget* sourcePanel() const { return m_sourcePanel; }
    QWidget* textPanel() const { return m_textPanel; }
    QWidget* imagePanel() const { return m_imagePanel; }
    QWidget* barPanel() const { return m_barPanel; }
    QLabel* colorLabel() const { return m_color; }
    QLabel* fontColorLabel() const { return m_fontColor; }
    QSortFilterProxyModel* m_filter = nullptr;
    DesignHistory m_history;
    // What the template looked like when opened or last saved.
    QByteArray m_savedState;
    double m_zoom = 1.0;
    QWidget* m_editing = nullptr;  // the panel box whose edit is under way (boxes live with the window)
    QObject* m_undoKeys = nullptr; // owned by the window: the panel boxes' undo keys
    QList<QWidget*> m_panelBoxes;  // boxes whose edits are one step each
    QPoint m_lastNewCentre;
    int m_newInRow = 0;
};
