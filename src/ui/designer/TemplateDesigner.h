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

// "模板设计": the template's header, its items on the design canvas, the field list, and
// the font, position and type toolbars. Saving writes the whole template and closes.
class TemplateDesigner : public QDialog {
    Q_OBJECT
public:
    explicit TemplateDesigner(QWidget* parent = nullptr);
    ~TemplateDesigner() override;

    void OpenTemplate(int templateId);
    // 退出, Escape and closing the window: unsaved changes are saved, dropped or kept open
    // as the user answers "是否保存修改？".
    void reject() override;
    bool ValidateName();
    void StoreHeader();
    void ItemSelected(QWidget* control);
    void ApplyPanel();

    // The commands.
    void saveTemplate();     // 保存模板
    void reloadTemplate();   // 刷新
    void newBlankTemplate(); // 新增模板 → 空白模板
    // 新增模板 → 从标准标签: a new template laid out as that stock label.
    void OpenStock(const QString& name);
    void deleteTemplate();    // 删除当前模板
    void exportTemplate();    // 导出模板
    void importTemplate();    // 导入模板
    void addSelectedFields(); // 添加选定项目
    void addText();           // 添加文本
    void addPicture();        // 添加图片
    void actItemDelExecute();
    // Empty path: asks for the file.
    void chooseBackground(const QString& path = {}); // 背景图
    void clearBackground();                          // 清空背景
    void applyBigMarker();                           // 大头笔效果
    void Undo();
    void Redo();
    // The canvas shown larger or smaller; bounds stay in surface pixels.
    void SetZoom(double factor);
    double Zoom() const { return m_zoom; }
    // Alignment of the selection: "left", "right", "top", "down".
    void AlignSelection(const QString& side);

    QStringList lstName; // every template name, from the main window
    DesignCanvas* Canvas() const { return m_canvas; }
    DesignController* Designer() const { return m_designer; }
    QWidget* CurrentItem() const { return m_currentItem; }

    QLineEdit* edtMDName = nullptr;
    QLineEdit* edtDesc = nullptr;
    QDoubleSpinBox* edtWidth = nullptr;
    QDoubleSpinBox* edtHeight = nullptr;
    QSpinBox* edtFontSize = nullptr;
    QSpinBox* edtLeft = nullptr;
    QSpinBox* edtTop = nullptr;
    QComboBox* cbbFontName = nullptr;
    QSpinBox* edtFontSizeE = nullptr;
    QToolButton* btnB = nullptr;
    QToolButton* btnI = nullptr;
    QToolButton* btnU = nullptr;
    QToolButton* btnA = nullptr;
    QToolButton* btnLeft = nullptr;
    QToolButton* btnCenter = nullptr;
    QToolButton* btnRight = nullptr;
    QLabel* pnlFld = nullptr;
    QSpinBox* edtW = nullptr;
    QSpinBox* edtH = nullptr;
    QSpinBox* edtL = nullptr;
    QSpinBox* edtT = nullptr;
    QSpinBox* edtOrder = nullptr;
    QComboBox* cmbDateType = nullptr;
    QComboBox* cmbDataFrom = nullptr;
    QLineEdit* edtText = nullptr;
    QLineEdit* edtImage = nullptr;
    QCheckBox* ckBarShowText = nullptr;
    QComboBox* cmbBarKind = nullptr; // 文字, or the barcode the item is drawn as
    QComboBox* cmbRotate = nullptr;
    QLabel* lblBarFit = nullptr; // says when the code cannot fit the item's width
    QLabel* lblMm = nullptr;     // the item's place and size in millimetres
    QComboBox* cmbKind = nullptr;
    QTableView* fieldList = nullptr;
    QCheckBox* fontToolBox = nullptr;
    QCheckBox* chkGrid = nullptr; // 1毫米网格, remembered
    QCheckBox* alignToolBox = nullptr;
    QWidget* pnlTool = nullptr;
    QWidget* pnlBottom = nullptr;
    MemDataSet CDS; // the field list

private:
    // The whole design as the save would write it: header, items, picture.
    QByteArray DesignState() const;
    void BuildLayout();
    QWidget* BuildHeader();
    QWidget* BuildFontTool();
    QWidget* BuildPositionTool();
    QWidget* BuildTypePanel();
    QWidget* BuildFieldColumn();
    void LoadHeader();
    void LoadItemGrid();
    void RefreshShowFlags();
    void LoadPanel(QWidget* control);
    void SwitchTypePanels();
    // The red note when the item's barcode cannot fit its width.
    void ShowBarFit(QWidget* control);
    void ShowMillimetres();
    // The millimetre grid shown and snapped to, or neither, as its box says.
    void ApplyGrid();
    // One toolbar setting applied to every selected control.
    void ApplyToSelection(const std::function<void(QWidget*)>& apply, bool includePictures = false);
    void ChooseColor(bool font);
    DesignHistory::Snapshot Snapshot() const;
    void Restore(const DesignHistory::Snapshot& items);
    void BeforeChange();
    // The canvas takes the paper size of the header boxes at once.
    void ResizeCanvas();
    // A new item stands at the centre of the canvas area in view, each further one offset.
    void PlaceNewItem(QWidget* control);
    // Boxes of the panel: while one is being edited its changes are one undo step.
    void WatchEdit(QWidget* box);

    int m_templateId = 0;
    QPointer<DesignCanvas> m_canvas;
    QPointer<DesignController> m_designer;
    QPointer<QWidget> m_currentItem;
    bool m_applyEnabled = false;
    QGraphicsView* pnlForm = nullptr; // shows the canvas at the chosen zoom
    QGraphicsScene* m_scene = nullptr;
    QWidget* pnlSource = nullptr;
    QWidget* pnlText = nullptr;
    QWidget* pnlImage = nullptr;
    QWidget* pnlType5 = nullptr;
    QLabel* lblColor = nullptr;
    QLabel* lblFontColor = nullptr;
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
