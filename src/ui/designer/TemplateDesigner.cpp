#include "TemplateDesigner.h"

#include "AppError.h"
#include "AppPaths.h"
#include "DesignCanvas.h"
#include "DesignController.h"
#include "EntrySurface.h"
#include "FieldCatalog.h"
#include "FieldEdit.h"
#include "Guarded.h"
#include "ItemImage.h"
#include "ItemLabel.h"
#include "MemDataSetModel.h"
#include "Options.h"
#include "Seam.h"
#include "StockLabels.h"
#include "StoredColor.h"
#include "TemplateItem.h"
#include "WaybillTemplate.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDatabase>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

QToolButton* ToolButton(QWidget* parent, const QString& text, bool checkable = true) {
    auto* b = new QToolButton(parent);
    b->setText(text);
    b->setCheckable(checkable);
    return b;
}

// Whole millimetres as the template stores its offset: anything else ("-1.5") stays in
// the box, marked, until corrected or left, when the last whole value comes back and a tip
// says why.
class WholeMmBox : public QSpinBox {
public:
    explicit WholeMmBox(QWidget* parent) : QSpinBox(parent) {
        setRange(-300, 300);
        setKeyboardTracking(false); // taken when finished, so a refused value leaves the last one
        connect(this, &QAbstractSpinBox::editingFinished, this, [this] {
            if (!m_refused)
                return;
            m_refused = false;
            QToolTip::showText(mapToGlobal(QPoint(0, height())),
                               QStringLiteral("位移只能填整数毫米（-300 到 300），已恢复为 %1。"
                                              "更精细的调整请用“打印机校准”。")
                                   .arg(value()),
                               this);
        });
    }

protected:
    QValidator::State validate(QString& text, int& pos) const override {
        const QValidator::State state = QSpinBox::validate(text, pos);
        bool number = false;
        text.toDouble(&number);
        if (state == QValidator::Invalid &&
            (number || text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(','))))
            return QValidator::Intermediate; // shown as typed, never taken
        return state;
    }
    void fixup(QString& input) const override {
        m_refused = true;
        input = QString::number(value());
    }

private:
    mutable bool m_refused = false;
};

QSpinBox* SpinBox(QWidget* parent, int min, int max) {
    auto* box = new QSpinBox(parent);
    box->setRange(min, max);
    box->setKeyboardTracking(true);
    return box;
}

// A clickable colour swatch.
class ColorLabel : public QLabel {
public:
    ColorLabel(const QString& text, QWidget* parent, std::function<void()> onClick)
        : QLabel(text, parent), m_onClick(std::move(onClick)) {
        setFrameStyle(QFrame::Box);
        setMinimumWidth(32);
        setAlignment(Qt::AlignCenter);
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mouseReleaseEvent(QMouseEvent*) override { m_onClick(); }

private:
    std::function<void()> m_onClick;
};

} // namespace

TemplateDesigner::TemplateDesigner(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("模板设计"));
    resize(1200, 800);
    BuildLayout();
    fontToolBox->setChecked(Options::ShowFontTool.read());
    alignToolBox->setChecked(Options::ShowAlignTool.read());
    chkGrid->setChecked(Options::SnapGrid.read());
    pnlTool->setVisible(fontToolBox->isChecked());
    pnlBottom->setVisible(alignToolBox->isChecked());
}

TemplateDesigner::~TemplateDesigner() {
    // A box that has the focus ends its edit as the window's widgets go, after this part
    // of the window is gone: its signals must reach nothing here.
    for (QWidget* box : std::as_const(m_panelBoxes)) {
        disconnect(box, nullptr, this, nullptr);
        for (QLineEdit* line : box->findChildren<QLineEdit*>())
            disconnect(line, nullptr, this, nullptr);
    }
    try {
        IniDoc doc = Options::ShowFontTool.readFile();
        Options::ShowFontTool.put(doc, fontToolBox->isChecked());
        Options::ShowAlignTool.put(doc, alignToolBox->isChecked());
        Options::SnapGrid.put(doc, chkGrid->isChecked());
        Options::ShowFontTool.writeFile(doc);
    } catch (const AppError&) {
        // The toolbar choice is a convenience: a read-only directory must not stop closing.
    }
    // The canvas goes with its place in the view.
    m_scene->clear();
}

void TemplateDesigner::BuildLayout() {
    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QHBoxLayout;
    auto command = [this, toolbar](const QString& caption, std::function<void()> run) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        Guarded::Connect(b, &QPushButton::clicked, this, run);
        toolbar->addWidget(b);
        return b;
    };
    command(QStringLiteral("保存模板"), [this] { saveTemplate(); });
    command(QStringLiteral("退出"), [this] { reject(); });
    command(QStringLiteral("刷新"), [this] { reloadTemplate(); });
    QPushButton* add = command(QStringLiteral("新增模板"), [] {}); // the menu does the work
    add->setObjectName(QStringLiteral("btnNew"));
    auto* addMenu = new QMenu(add);
    addMenu->addAction(QStringLiteral("空白模板"), this,
                       [this] { Guarded::Run([this] { newBlankTemplate(); }); });
    QMenu* stock = addMenu->addMenu(QStringLiteral("从标准标签"));
    for (const QString& name : StockLabels::Names())
        stock->addAction(name, this, [this, name] { Guarded::Run([this, name] { OpenStock(name); }); });
    add->setMenu(addMenu);
    command(QStringLiteral("删除当前模板"), [this] { deleteTemplate(); });
    command(QStringLiteral("导出模板"), [this] { exportTemplate(); });
    command(QStringLiteral("导入模板"), [this] { importTemplate(); });
    command(QStringLiteral("撤销"), [this] { Undo(); })->setToolTip(QStringLiteral("撤销 (Ctrl+Z)"));
    command(QStringLiteral("重做"), [this] { Redo(); })->setToolTip(QStringLiteral("重做 (Ctrl+Y)"));
    // The keys act at once, each press a step (a button's shortcut would wait for its
    // click to show and drop a second press meanwhile).
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
        redoKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Y)); // one key twice would be ambiguous
    const std::pair<QList<QKeySequence>, std::function<void()>> keys[] = {
        {QKeySequence::keyBindings(QKeySequence::Undo), [this] { Undo(); }}, {redoKeys, [this] { Redo(); }}};
    for (const auto& [shortcuts, run] : keys) {
        auto* action = new QAction(this);
        action->setShortcuts(shortcuts);
        Guarded::Connect(action, &QAction::triggered, this, run);
        addAction(action);
    }
    auto* zoom = new QComboBox(this);
    zoom->setObjectName(QStringLiteral("cmbZoom"));
    for (int percent : {50, 75, 100, 125, 150, 200, 300})
        zoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    zoom->setCurrentIndex(2);
    connect(zoom, &QComboBox::currentIndexChanged, this,
            [this, zoom] { SetZoom(zoom->currentData().toDouble()); });
    toolbar->addWidget(new QLabel(QStringLiteral("缩放"), this));
    toolbar->addWidget(zoom);
    chkGrid = new QCheckBox(QStringLiteral("1毫米网格"), this);
    chkGrid->setObjectName(QStringLiteral("chkGrid"));
    chkGrid->setToolTip(QStringLiteral("显示毫米网格，用鼠标移动或改变大小时对齐到整毫米"));
    toolbar->addWidget(chkGrid);
    connect(chkGrid, &QCheckBox::toggled, this, [this] { ApplyGrid(); });
    fontToolBox = new QCheckBox(QStringLiteral("字体工具栏"), this);
    alignToolBox = new QCheckBox(QStringLiteral("位置对齐工具栏"), this);
    toolbar->addWidget(fontToolBox);
    toolbar->addWidget(alignToolBox);
    toolbar->addStretch();
    layout->addLayout(toolbar);

    auto* splitter = new QSplitter(this);
    auto* main = new QWidget(splitter);
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(BuildHeader());
    mainLayout->addWidget(pnlTool = BuildFontTool());
    mainLayout->addWidget(pnlBottom = BuildPositionTool());
    m_scene = new QGraphicsScene(this);
    pnlForm = new QGraphicsView(m_scene, main);
    pnlForm->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mainLayout->addWidget(pnlForm, 1);
    mainLayout->addWidget(BuildTypePanel());
    splitter->addWidget(main);
    splitter->addWidget(BuildFieldColumn());
    splitter->setStretchFactor(0, 1);
    layout->addWidget(splitter, 1);
    connect(fontToolBox, &QCheckBox::toggled, pnlTool, &QWidget::setVisible);
    connect(alignToolBox, &QCheckBox::toggled, pnlBottom, &QWidget::setVisible);
    // Enter in a box takes its value and opens nothing: no button is the window's default.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    for (QWidget* box : std::initializer_list<QWidget*>{edtW, edtH, edtL, edtT, edtOrder, edtFontSizeE,
                                                        cbbFontName, edtText, edtImage})
        WatchEdit(box);
}

QWidget* TemplateDesigner::BuildHeader() {
    auto* pageBox = new QWidget(this);
    auto* grid = new QGridLayout(pageBox);
    edtMDName = new QLineEdit(pageBox);
    QPalette yellow = edtMDName->palette();
    yellow.setColor(QPalette::Base, Qt::yellow);
    edtMDName->setPalette(yellow);
    edtDesc = new QLineEdit(pageBox);
    auto cm = [pageBox](double min, double max) {
        auto* box = new QDoubleSpinBox(pageBox);
        box->setRange(min, max);
        box->setDecimals(2);
        return box;
    };
    edtWidth = cm(4, 40);
    edtHeight = cm(4, 40);
    edtFontSize = SpinBox(pageBox, 8, 32);
    edtLeft = new WholeMmBox(pageBox);
    edtTop = new WholeMmBox(pageBox);
    edtLeft->setObjectName(QStringLiteral("edtLeft"));
    edtTop->setObjectName(QStringLiteral("edtTop"));
    edtWidth->setObjectName(QStringLiteral("edtWidth"));
    edtHeight->setObjectName(QStringLiteral("edtHeight"));
    connect(edtWidth, &QDoubleSpinBox::valueChanged, this, [this] { ResizeCanvas(); });
    connect(edtHeight, &QDoubleSpinBox::valueChanged, this, [this] { ResizeCanvas(); });
    const std::pair<const char*, QWidget*> boxes[] = {
        {"模板名称", edtMDName},   {"模板描述", edtDesc}, {"宽", edtWidth},  {"高", edtHeight},
        {"默认字号", edtFontSize}, {"右位移", edtLeft},   {"下位移", edtTop}};
    int col = 0;
    for (const auto& [caption, box] : boxes) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), pageBox), col < 4 ? 0 : 1, (col % 4) * 2);
        grid->addWidget(box, col < 4 ? 0 : 1, (col % 4) * 2 + 1);
        ++col;
    }
    auto* offsets = new QHBoxLayout;
    const struct {
        const char* text;
        const char* hint;
        std::function<void()> run;
    } moves[] = {{"↑", "向上整体位移1mm", [this] { edtTop->setValue(edtTop->value() - 1); }},
                 {"↓", "向下整体位移1mm", [this] { edtTop->setValue(edtTop->value() + 1); }},
                 {"→", "向右整体位移1mm", [this] { edtLeft->setValue(edtLeft->value() + 1); }},
                 {"←", "向左整体位移1mm", [this] { edtLeft->setValue(edtLeft->value() - 1); }},
                 {"复位", "复位", [this] { edtTop->setValue(0), edtLeft->setValue(0); }}};
    for (const auto& m : moves) {
        QToolButton* b = ToolButton(pageBox, QString::fromUtf8(m.text), false);
        b->setToolTip(QString::fromUtf8(m.hint));
        connect(b, &QToolButton::clicked, this, m.run);
        offsets->addWidget(b);
    }
    auto* picture = new QPushButton(QStringLiteral("背景图..."), pageBox);
    auto* clear = new QPushButton(QStringLiteral("清空背景"), pageBox);
    picture->setObjectName(QStringLiteral("btnPicture"));
    Guarded::Connect(picture, &QPushButton::clicked, this, [this] { chooseBackground(); });
    Guarded::Connect(clear, &QPushButton::clicked, this, [this] { clearBackground(); });
    offsets->addWidget(picture);
    offsets->addWidget(clear);
    grid->addLayout(offsets, 1, 6, 1, 2);
    return pageBox;
}

QWidget* TemplateDesigner::BuildFontTool() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->addWidget(new QLabel(QStringLiteral("字体设置"), bar));
    cbbFontName = new QComboBox(bar);
    cbbFontName->setEditable(true);
    cbbFontName->addItems(QFontDatabase::families());
    edtFontSizeE = SpinBox(bar, 4, 100);
    row->addWidget(cbbFontName);
    row->addWidget(new QLabel(QStringLiteral("字号"), bar));
    row->addWidget(edtFontSizeE);
    btnB = ToolButton(bar, QStringLiteral("B"));
    btnI = ToolButton(bar, QStringLiteral("I"));
    btnU = ToolButton(bar, QStringLiteral("U"));
    btnA = ToolButton(bar, QStringLiteral("S"));
    btnLeft = ToolButton(bar, QStringLiteral("左"));
    btnCenter = ToolButton(bar, QStringLiteral("中"));
    btnRight = ToolButton(bar, QStringLiteral("右"));
    auto* alignment = new QButtonGroup(bar);
    for (QToolButton* b : {btnLeft, btnCenter, btnRight})
        alignment->addButton(b);
    for (QToolButton* b : {btnB, btnI, btnU, btnA, btnLeft, btnCenter, btnRight})
        row->addWidget(b);
    lblColor = new ColorLabel(QStringLiteral("背景"), bar, [this] { ChooseColor(false); });
    lblFontColor = new ColorLabel(QStringLiteral("字"), bar, [this] { ChooseColor(true); });
    row->addWidget(lblColor);
    row->addWidget(lblFontColor);
    auto* bigMarkerButton = new QPushButton(QStringLiteral("大头笔效果"), bar);
    bigMarkerButton->setAutoDefault(false);
    row->addWidget(bigMarkerButton);
    row->addStretch();
    connect(bigMarkerButton, &QPushButton::clicked, this, [this] { applyBigMarker(); });

    connect(cbbFontName, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        if (name.trimmed().isEmpty())
            return; // an emptied box keeps the stored name
        ApplyToSelection([&name](QWidget* w) { EntrySurface::SetFontName(w, name.trimmed()); });
    });
    connect(edtFontSizeE, &QSpinBox::valueChanged, this, [this](int size) {
        ApplyToSelection([size](QWidget* w) {
            QFont f = w->font();
            f.setPointSize(size);
            w->setFont(f);
        });
    });
    const std::pair<QToolButton*, void (QFont::*)(bool)> styles[] = {{btnB, &QFont::setBold},
                                                                     {btnI, &QFont::setItalic},
                                                                     {btnU, &QFont::setUnderline},
                                                                     {btnA, &QFont::setStrikeOut}};
    for (const auto& [button, setter] : styles)
        connect(button, &QToolButton::clicked, this, [this, setter = setter](bool on) {
            ApplyToSelection([setter, on](QWidget* w) {
                QFont f = w->font();
                (f.*setter)(on);
                w->setFont(f);
            });
        });
    const std::pair<QToolButton*, Qt::Alignment> aligns[] = {
        {btnLeft, Qt::AlignLeft}, {btnCenter, Qt::AlignHCenter}, {btnRight, Qt::AlignRight}};
    for (const auto& [button, align] : aligns)
        connect(button, &QToolButton::clicked, this, [this, a = align] {
            ApplyToSelection([a](QWidget* w) {
                if (auto* e = qobject_cast<FieldEdit*>(w))
                    e->SetAlignment(a);
                else if (auto* box = qobject_cast<QCheckBox*>(w); box && a != Qt::AlignHCenter)
                    box->setLayoutDirection(a == Qt::AlignRight ? Qt::RightToLeft : Qt::LeftToRight);
            });
        });
    return bar;
}

QWidget* TemplateDesigner::BuildPositionTool() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->addWidget(new QLabel(QStringLiteral("位置大小调整"), bar));
    pnlFld = new QLabel(bar);
    pnlFld->setMinimumWidth(90);
    pnlFld->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    row->addWidget(pnlFld);
    edtW = SpinBox(bar, 1, 1600);
    edtH = SpinBox(bar, 1, 1600);
    edtL = SpinBox(bar, 1, 1600);
    edtT = SpinBox(bar, 1, 1600);
    const std::pair<const char*, QSpinBox*> boxes[] = {
        {"  宽度", edtW}, {"  高度", edtH}, {"  左边", edtL}, {"  上边", edtT}};
    for (const auto& [caption, box] : boxes) {
        row->addWidget(new QLabel(QString::fromUtf8(caption), bar));
        row->addWidget(box);
        connect(box, &QSpinBox::valueChanged, this, [this] { ShowMillimetres(); });
    }
    lblMm = new QLabel(bar);
    lblMm->setObjectName(QStringLiteral("lblMm"));
    row->addWidget(lblMm);
    connect(edtW, &QSpinBox::valueChanged, this,
            [this](int v) { ApplyToSelection([v](QWidget* w) { w->resize(v, w->height()); }, true); });
    connect(edtH, &QSpinBox::valueChanged, this,
            [this](int v) { ApplyToSelection([v](QWidget* w) { w->resize(w->width(), v); }, true); });
    connect(edtL, &QSpinBox::valueChanged, this,
            [this](int v) { ApplyToSelection([v](QWidget* w) { w->move(v, w->y()); }, true); });
    connect(edtT, &QSpinBox::valueChanged, this,
            [this](int v) { ApplyToSelection([v](QWidget* w) { w->move(w->x(), v); }, true); });
    row->addWidget(new QLabel(QStringLiteral("对齐"), bar));
    const std::pair<const char*, const char*> sides[] = {
        {"left", "左对齐"}, {"right", "右对齐"}, {"down", "下对齐"}, {"top", "上对齐"}};
    for (const auto& [side, hint] : sides) {
        QToolButton* b = ToolButton(bar, QString::fromUtf8(hint).left(1), false);
        b->setToolTip(QString::fromUtf8(hint));
        connect(b, &QToolButton::clicked, this, [this, s = QString::fromLatin1(side)] { AlignSelection(s); });
        row->addWidget(b);
    }
    row->addWidget(new QLabel(QStringLiteral("Tab次序"), bar));
    edtOrder = SpinBox(bar, 0, 200);
    row->addWidget(edtOrder);
    row->addStretch();
    connect(edtOrder, &QSpinBox::valueChanged, this, &TemplateDesigner::ApplyPanel);
    return bar;
}

QWidget* TemplateDesigner::BuildTypePanel() {
    auto* pnlDataType = new QWidget(this);
    auto* row = new QHBoxLayout(pnlDataType);
    row->addWidget(new QLabel(QStringLiteral("类型"), pnlDataType));
    cmbDateType = new QComboBox(pnlDataType);
    cmbDateType->addItems({QStringLiteral("录入"), QStringLiteral("克隆"), QStringLiteral("文本"),
                           QStringLiteral("图片"), QStringLiteral("编码")});
    row->addWidget(cmbDateType);
    auto panel = [pnlDataType, row](const QString& caption, QWidget* box) {
        auto* p = new QWidget(pnlDataType);
        auto* l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(caption, p));
        l->addWidget(box, 1);
        row->addWidget(p, 1);
        p->hide();
        return p;
    };
    cmbDataFrom = new QComboBox(pnlDataType);
    for (const auto& e : FieldCatalog::Entries())
        cmbDataFrom->addItem(e.caption);
    cmbDataFrom->setCurrentIndex(-1);
    pnlSource = panel(QStringLiteral("来源"), cmbDataFrom);
    edtText = new QLineEdit(pnlDataType);
    pnlText = panel(QStringLiteral("文本"), edtText);
    auto* imageRow = new QWidget(pnlDataType);
    auto* imageLayout = new QHBoxLayout(imageRow);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    edtImage = new QLineEdit(imageRow);
    auto* imagePathButton = ToolButton(imageRow, QStringLiteral("..."), false);
    imageLayout->addWidget(edtImage, 1);
    imageLayout->addWidget(imagePathButton);
    pnlImage = panel(QStringLiteral("图片路径"), imageRow);
    auto* barRow = new QWidget(pnlDataType);
    auto* barLayout = new QHBoxLayout(barRow);
    cmbBarKind = new QComboBox(barRow);
    cmbBarKind->setObjectName(QStringLiteral("cmbBarKind"));
    cmbBarKind->addItem(QStringLiteral("文字"), QString());
    for (const char* kind : {"CODE128", "QR", "PDF417"})
        cmbBarKind->addItem(QString::fromLatin1(kind) == QLatin1String("CODE128")
                                ? QStringLiteral("Code 128 条码")
                            : QString::fromLatin1(kind) == QLatin1String("QR") ? QStringLiteral("二维码")
                                                                               : QStringLiteral("PDF417"),
                            QString::fromLatin1(kind));
    ckBarShowText = new QCheckBox(QStringLiteral("条码下显示号码"), barRow);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(new QLabel(QStringLiteral("显示为"), barRow));
    barLayout->addWidget(cmbBarKind);
    barLayout->addWidget(ckBarShowText);
    lblBarFit = new QLabel(barRow);
    lblBarFit->setObjectName(QStringLiteral("lblBarFit"));
    QPalette red = lblBarFit->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    lblBarFit->setPalette(red);
    barLayout->addWidget(lblBarFit);
    pnlType5 = panel(QString(), barRow);
    cmbRotate = new QComboBox(pnlDataType);
    cmbRotate->setObjectName(QStringLiteral("cmbRotate"));
    for (int degrees : {0, 90, 180, 270})
        cmbRotate->addItem(QStringLiteral("%1°").arg(degrees), degrees);
    row->addWidget(new QLabel(QStringLiteral("旋转"), pnlDataType));
    row->addWidget(cmbRotate);
    row->addStretch();
    connect(cmbDateType, &QComboBox::currentIndexChanged, this, [this] {
        SwitchTypePanels();
        ApplyPanel();
    });
    connect(cmbDataFrom, &QComboBox::currentTextChanged, this, &TemplateDesigner::ApplyPanel);
    connect(edtText, &QLineEdit::textChanged, this, &TemplateDesigner::ApplyPanel);
    connect(edtImage, &QLineEdit::textChanged, this, &TemplateDesigner::ApplyPanel);
    connect(ckBarShowText, &QCheckBox::toggled, this, &TemplateDesigner::ApplyPanel);
    connect(cmbBarKind, &QComboBox::currentIndexChanged, this, &TemplateDesigner::ApplyPanel);
    connect(cmbRotate, &QComboBox::currentIndexChanged, this, &TemplateDesigner::ApplyPanel);
    connect(imagePathButton, &QToolButton::clicked, this, [this] {
        const QString pictures = AppPaths::FilePath(QStringLiteral("Img"));
        AppPaths::MakeDir(pictures);
        const QString file = Seam::Current().OpenFileNameIn(
            QStringLiteral("图片"),
            QStringLiteral("图片文件(*.jpg;*.jpeg;*.png;*.bmp)|*.jpg;*.jpeg;*.png;*.bmp"), pictures);
        if (!file.isEmpty())
            edtImage->setText(file);
    });
    return pnlDataType;
}

QWidget* TemplateDesigner::BuildFieldColumn() {
    auto* pnlRight = new QWidget(this);
    auto* col = new QVBoxLayout(pnlRight);
    col->addWidget(new QLabel(QStringLiteral("录入项目选取"), pnlRight));
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("类别筛选"), pnlRight));
    cmbKind = new QComboBox(pnlRight);
    const std::pair<const char*, const char*> kinds[] = {
        {"全部", ""},     {"寄件人", "SEND"}, {"收件人", "RCV"}, {"运单", "DOC"},
        {"勾选框", "CK"}, {"自定义", "USER"}, {"邮编", "POST"},  {"系统", "SYS"}};
    for (const auto& [caption, code] : kinds)
        cmbKind->addItem(QString::fromUtf8(caption), QString::fromLatin1(code));
    filterRow->addWidget(cmbKind, 1);
    col->addLayout(filterRow);
    for (const auto& [name, type] : {std::pair{"Kind", QMetaType::QString},
                                     {"type", QMetaType::QString},
                                     {"FieldName", QMetaType::QString},
                                     {"FieldDesc", QMetaType::QString},
                                     {"show", QMetaType::Bool},
                                     {"ID", QMetaType::Int}})
        CDS.AddField(QLatin1String(name), type, true);
    CDS.Open();
    auto* model = new MemDataSetModel(&CDS, this);
    model->SetColumns({"FieldDesc", "show", "Kind"}, {"项目名称", "显示", "Kind"});
    m_filter = new QSortFilterProxyModel(this);
    m_filter->setSourceModel(model);
    m_filter->setFilterKeyColumn(2);
    fieldList = new QTableView(pnlRight);
    fieldList->setModel(m_filter);
    fieldList->setColumnHidden(2, true);
    fieldList->setSelectionBehavior(QAbstractItemView::SelectRows);
    fieldList->setSelectionMode(QAbstractItemView::SingleSelection);
    fieldList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    fieldList->verticalHeader()->hide();
    col->addWidget(fieldList, 1);
    // A row is always current, as the list shows it, so 添加选定项目 adds what is marked.
    auto firstRowCurrent = [this] {
        if (!fieldList->currentIndex().isValid() && m_filter->rowCount() > 0)
            fieldList->selectRow(0);
    };
    connect(cmbKind, &QComboBox::currentIndexChanged, this, [this, firstRowCurrent] {
        const QString code = cmbKind->currentData().toString();
        m_filter->setFilterRegularExpression(code.isEmpty() ? QString() : QStringLiteral("^%1$").arg(code));
        firstRowCurrent();
    });
    connect(m_filter, &QAbstractItemModel::modelReset, this, firstRowCurrent);
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, firstRowCurrent);
    Guarded::Connect(fieldList, &QTableView::doubleClicked, this, [this] { addSelectedFields(); });
    auto* buttons = new QGridLayout;
    auto button = [this, pnlRight](const QString& caption, std::function<void()> run) {
        auto* b = new QPushButton(caption, pnlRight);
        b->setAutoDefault(false);
        Guarded::Connect(b, &QPushButton::clicked, this, run);
        return b;
    };
    buttons->addWidget(button(QStringLiteral("添加选定项目"), [this] { addSelectedFields(); }), 0, 0);
    QPushButton* del = button(QStringLiteral("删除项目(Del)"), [this] { actItemDelExecute(); });
    del->setShortcut(Qt::Key_Delete);
    buttons->addWidget(del, 0, 1);
    buttons->addWidget(button(QStringLiteral("添加文本"), [this] { addText(); }), 1, 0);
    buttons->addWidget(button(QStringLiteral("添加图片"), [this] { addPicture(); }), 1, 1);
    col->addLayout(buttons);
    return pnlRight;
}
