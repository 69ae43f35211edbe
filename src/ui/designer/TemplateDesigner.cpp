/*
 * Builds the modal template designer: a command toolbar, a header of page settings, switchable
 * font and position bars, a graphics view for the canvas, a type panel for the selected item's
 * data and a side list of fields to add. Most controls feed the selection through applyToSelection
 * or applyPanel as their signals fire, and the geometry boxes pass true as a second argument.
 * Toolbar visibility and the grid choice come from Options once the layout exists, and they go
 * back to the options file when the window is destroyed.
 */
#include "TemplateDesigner.h"

#include "AppError.h"
#include "AppPaths.h"
#include "CarrierNames.h"
#include "DesignCanvas.h"
#include "DesignController.h"
#include "FieldCatalog.h"
#include "Guarded.h"
#include "MemDataSetModel.h"
#include "Options.h"
#include "Seam.h"
#include "StockLabels.h"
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

// Checkable unless told otherwise: the font style and alignment buttons keep a pressed state,
// while the offset, align and browse buttons pass false and only click.
QToolButton* toolButton(QWidget* parent, const QString& text, bool checkable = true) {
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
        // Only a refusal that fixup flagged shows the tip, placed just below the box, with value()
        // already back at the last accepted whole number.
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
    // QSpinBox alone marks "-1.5" Invalid and drops the keystroke. Anything that reads as a number
    // or holds a point or a comma is let through as Intermediate instead, so "-1.5", "1,5" or an
    // out-of-range "400" stay visible, while "abc" is still refused.
    QValidator::State validate(QString& text, int& pos) const override {
        const QValidator::State state = QSpinBox::validate(text, pos);
        bool number = false;
        text.toDouble(&number);
        if (state == QValidator::Invalid &&
            (number || text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(','))))
            return QValidator::Intermediate; // shown as typed, never taken
        return state;
    }
    // Qt calls this when editing ends on text that is not Acceptable: the flag tells the
    // editingFinished handler to explain, and the text falls back to the current value.
    void fixup(QString& input) const override {
        m_refused = true;
        input = QString::number(value());
    }

private:
    // Mutable because validate and fixup are const overrides.
    mutable bool m_refused = false;
};

// Unlike WholeMmBox, these boxes emit valueChanged for every keystroke: typing 120 into the item
// width applies 1, then 12, then 120.
QSpinBox* spinBox(QWidget* parent, int min, int max) {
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
    // A release of any button fires the callback, right and middle included.
    void mouseReleaseEvent(QMouseEvent*) override { m_onClick(); }

private:
    std::function<void()> m_onClick;
};

} // namespace

// buildLayout must run first, because it creates the three checkboxes read here.
TemplateDesigner::TemplateDesigner(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("模板设计"));
    resize(1200, 800);
    buildLayout();
    m_fontTools->setChecked(Options::ShowFontTool.read());
    m_alignTools->setChecked(Options::ShowAlignTool.read());
    // Checking the box fires toggled, which runs applyGrid.
    m_snapGrid->setChecked(Options::SnapGrid.read());
    // The panels are set directly as well, because toggled, and with it the setVisible connection,
    // fires only when the stored choice differs from the box's current state.
    m_toolPanel->setVisible(m_fontTools->isChecked());
    m_bottomPanel->setVisible(m_alignTools->isChecked());
}

TemplateDesigner::~TemplateDesigner() {
    // A box that has the focus ends its edit as the window's widgets go, after this part
    // of the window is gone: its signals must reach nothing here.
    for (QWidget* box : std::as_const(m_panelBoxes)) {
        disconnect(box, nullptr, this, nullptr);
        // Line edits inside a box are senders of their own, so disconnecting the box alone would
        // leave their connections to this window in place.
        for (QLineEdit* line : box->findChildren<QLineEdit*>())
            disconnect(line, nullptr, this, nullptr);
    }
    // The three choices are put into one document read through ShowFontTool and written once; an
    // AppError at any step skips the steps after it.
    try {
        IniDoc doc = Options::ShowFontTool.readFile();
        Options::ShowFontTool.put(doc, m_fontTools->isChecked());
        Options::ShowAlignTool.put(doc, m_alignTools->isChecked());
        Options::SnapGrid.put(doc, m_snapGrid->isChecked());
        Options::ShowFontTool.writeFile(doc);
    } catch (const AppError&) {
        // The toolbar choice is a convenience: a read-only directory must not stop closing.
    }
    // The canvas goes with its place in the view.
    m_scene->clear();
}

void TemplateDesigner::buildLayout() {
    auto* layout = new QVBoxLayout(this);
    auto* toolbar = new QHBoxLayout;
    // Each command is a non-default toolbar button whose click runs through Guarded::connect; the
    // button is returned so callers can set a tooltip or a name.
    auto command = [this, toolbar](const QString& caption, std::function<void()> run) {
        auto* b = new QPushButton(caption, this);
        b->setAutoDefault(false);
        Guarded::connect(b, &QPushButton::clicked, this, run);
        toolbar->addWidget(b);
        return b;
    };
    command(QStringLiteral("保存模板"), [this] { saveTemplate(); });
    command(QStringLiteral("退出"), [this] { reject(); });
    command(QStringLiteral("刷新"), [this] { reloadTemplate(); });
    // The click itself does nothing: a push button with a menu opens that menu when pressed.
    QPushButton* add = command(QStringLiteral("新增模板"), [] {}); // the menu does the work
    add->setObjectName(QStringLiteral("newButton"));
    auto* addMenu = new QMenu(add);
    addMenu->addAction(QStringLiteral("空白模板"), this,
                       [this] { Guarded::run([this] { newBlankTemplate(); }); });
    QMenu* stock = addMenu->addMenu(QStringLiteral("从标准标签"));
    // There is one action per stock label, and each captures its name by value, so each action
    // opens its own label.
    for (const QString& name : StockLabels::names())
        stock->addAction(name, this, [this, name] { Guarded::run([this, name] { openStock(name); }); });
    add->setMenu(addMenu);
    command(QStringLiteral("删除当前模板"), [this] { deleteTemplate(); });
    command(QStringLiteral("导出模板"), [this] { exportTemplate(); });
    command(QStringLiteral("导入模板"), [this] { importTemplate(); });
    command(QStringLiteral("撤销"), [this] { undo(); })->setToolTip(QStringLiteral("撤销 (Ctrl+Z)"));
    command(QStringLiteral("重做"), [this] { redo(); })->setToolTip(QStringLiteral("重做 (Ctrl+Y)"));
    // The keys act at once, each press a step (a button's shortcut would wait for its
    // click to show and drop a second press meanwhile).
    QList<QKeySequence> redoKeys = QKeySequence::keyBindings(QKeySequence::Redo);
    // Ctrl+Y is put first when the platform's redo bindings lack it, which makes it the primary
    // shortcut alongside the platform's own keys.
    if (!redoKeys.contains(QKeySequence(Qt::CTRL | Qt::Key_Y)))
        redoKeys.prepend(QKeySequence(Qt::CTRL | Qt::Key_Y)); // one key twice would be ambiguous
    const std::pair<QList<QKeySequence>, std::function<void()>> keys[] = {
        {QKeySequence::keyBindings(QKeySequence::Undo), [this] { undo(); }}, {redoKeys, [this] { redo(); }}};
    for (const auto& [shortcuts, run] : keys) {
        // Each key list gets its own action added to the dialog, so the shortcut works wherever
        // the focus is inside the window; the 撤销 and 重做 buttons carry only tooltips and no
        // shortcut.
        auto* action = new QAction(this);
        action->setShortcuts(shortcuts);
        Guarded::connect(action, &QAction::triggered, this, run);
        addAction(action);
    }
    auto* zoom = new QComboBox(this);
    zoom->setObjectName(QStringLiteral("zoomBox"));
    // The item data is the zoom factor: 50% gives 0.5 and 300% gives 3.0.
    for (int percent : {50, 75, 100, 125, 150, 200, 300})
        zoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // The box is set to 100% before the connection is made, so building it does not call setZoom.
    zoom->setCurrentIndex(2);
    connect(zoom, &QComboBox::currentIndexChanged, this,
            [this, zoom] { setZoom(zoom->currentData().toDouble()); });
    toolbar->addWidget(new QLabel(QStringLiteral("缩放"), this));
    toolbar->addWidget(zoom);
    m_snapGrid = new QCheckBox(QStringLiteral("1毫米网格"), this);
    m_snapGrid->setObjectName(QStringLiteral("snapGridBox"));
    m_snapGrid->setToolTip(QStringLiteral("显示毫米网格，用鼠标移动或改变大小时对齐到整毫米"));
    toolbar->addWidget(m_snapGrid);
    connect(m_snapGrid, &QCheckBox::toggled, this, [this] { applyGrid(); });
    m_fontTools = new QCheckBox(QStringLiteral("字体工具栏"), this);
    m_alignTools = new QCheckBox(QStringLiteral("位置对齐工具栏"), this);
    toolbar->addWidget(m_fontTools);
    toolbar->addWidget(m_alignTools);
    toolbar->addStretch();
    layout->addLayout(toolbar);

    auto* splitter = new QSplitter(this);
    // The left side stacks the header, the font bar, the position bar, the view (which takes the
    // spare height) and the type panel; the field column sits to the right, and only the left side
    // grows with the splitter.
    auto* main = new QWidget(splitter);
    auto* mainLayout = new QVBoxLayout(main);
    mainLayout->setContentsMargins(0, 0, 0, 0);
    mainLayout->addWidget(buildHeader());
    mainLayout->addWidget(m_toolPanel = buildFontTool());
    mainLayout->addWidget(m_bottomPanel = buildPositionTool());
    m_scene = new QGraphicsScene(this);
    m_formView = new QGraphicsView(m_scene, main);
    m_formView->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    mainLayout->addWidget(m_formView, 1);
    mainLayout->addWidget(buildTypePanel());
    splitter->addWidget(main);
    splitter->addWidget(buildFieldColumn());
    splitter->setStretchFactor(0, 1);
    layout->addWidget(splitter, 1);
    connect(m_fontTools, &QCheckBox::toggled, m_toolPanel, &QWidget::setVisible);
    connect(m_alignTools, &QCheckBox::toggled, m_bottomPanel, &QWidget::setVisible);
    // Enter in a box takes its value and opens nothing: no button is the window's default.
    for (QPushButton* b : findChildren<QPushButton*>()) {
        // This runs after every builder above, so buttons in the panels are included; QToolButtons
        // are not QPushButtons and are left untouched.
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    // Every box listed here exists only once the builders above have run.
    for (QWidget* box :
         std::initializer_list<QWidget*>{m_itemWidth, m_itemHeight, m_itemLeft, m_itemTop, m_tabOrder,
                                         m_itemFontSize, m_fontName, m_text, m_imagePath})
        watchEdit(box);
}

QWidget* TemplateDesigner::buildHeader() {
    auto* pageBox = new QWidget(this);
    auto* grid = new QGridLayout(pageBox);
    m_templateName = new QLineEdit(pageBox);
    QPalette yellow = m_templateName->palette();
    yellow.setColor(QPalette::Base, Qt::yellow);
    m_templateName->setPalette(yellow);
    m_desc = new QLineEdit(pageBox);
    // The courier company its waybills go with, as the marketplaces' shipping lists name it.
    m_carrier = new QComboBox(pageBox);
    m_carrier->setObjectName(QStringLiteral("carrierBox"));
    m_carrier->setEditable(true);
    m_carrier->addItems(carrierNames());
    // No carrier is chosen at first: index -1 leaves the editable box empty.
    m_carrier->setCurrentIndex(-1);
    // The lambda makes a double spin box with two decimals in the given range; both paper boxes
    // use 4 to 40.
    auto cm = [pageBox](double min, double max) {
        auto* box = new QDoubleSpinBox(pageBox);
        box->setRange(min, max);
        box->setDecimals(2);
        return box;
    };
    m_paperWidth = cm(4, 40);
    m_paperHeight = cm(4, 40);
    m_fontSize = spinBox(pageBox, 8, 32);
    m_offsetLeft = new WholeMmBox(pageBox);
    m_offsetTop = new WholeMmBox(pageBox);
    m_offsetLeft->setObjectName(QStringLiteral("leftBox"));
    m_offsetTop->setObjectName(QStringLiteral("topBox"));
    m_paperWidth->setObjectName(QStringLiteral("widthBox"));
    m_paperHeight->setObjectName(QStringLiteral("heightBox"));
    // Every change of either paper size, each arrow step included, calls resizeCanvas.
    connect(m_paperWidth, &QDoubleSpinBox::valueChanged, this, [this] { resizeCanvas(); });
    connect(m_paperHeight, &QDoubleSpinBox::valueChanged, this, [this] { resizeCanvas(); });
    const std::pair<const char*, QWidget*> boxes[] = {
        {"模板名称", m_templateName}, {"模板描述", m_desc},     {"宽", m_paperWidth},   {"高", m_paperHeight},
        {"默认字号", m_fontSize},     {"右位移", m_offsetLeft}, {"下位移", m_offsetTop}};
    int col = 0;
    for (const auto& [caption, box] : boxes) {
        // Each row holds four caption-and-box pairs: entry 4 (默认字号) lands in row 1, columns 0 and
        // 1, and entry 6 (下位移) in columns 4 and 5, which leaves columns 6 and 7 of row 1 for the
        // offset buttons.
        grid->addWidget(new QLabel(QString::fromUtf8(caption), pageBox), col < 4 ? 0 : 1, (col % 4) * 2);
        grid->addWidget(box, col < 4 ? 0 : 1, (col % 4) * 2 + 1);
        ++col;
    }
    auto* offsets = new QHBoxLayout;
    // Up and left take 1 from an offset, down and right add 1, and 复位 zeroes both; setValue keeps
    // each offset within -300 to 300.
    const struct {
        const char* text;
        const char* hint;
        std::function<void()> run;
    } moves[] = {{"↑", "向上整体位移1mm", [this] { m_offsetTop->setValue(m_offsetTop->value() - 1); }},
                 {"↓", "向下整体位移1mm", [this] { m_offsetTop->setValue(m_offsetTop->value() + 1); }},
                 {"→", "向右整体位移1mm", [this] { m_offsetLeft->setValue(m_offsetLeft->value() + 1); }},
                 {"←", "向左整体位移1mm", [this] { m_offsetLeft->setValue(m_offsetLeft->value() - 1); }},
                 {"复位", "复位", [this] { m_offsetTop->setValue(0), m_offsetLeft->setValue(0); }}};
    for (const auto& m : moves) {
        QToolButton* b = toolButton(pageBox, QString::fromUtf8(m.text), false);
        b->setToolTip(QString::fromUtf8(m.hint));
        connect(b, &QToolButton::clicked, this, m.run);
        offsets->addWidget(b);
    }
    auto* picture = new QPushButton(QStringLiteral("背景图..."), pageBox);
    auto* clear = new QPushButton(QStringLiteral("清空背景"), pageBox);
    picture->setObjectName(QStringLiteral("pictureButton"));
    Guarded::connect(picture, &QPushButton::clicked, this, [this] { chooseBackground(); });
    Guarded::connect(clear, &QPushButton::clicked, this, [this] { clearBackground(); });
    offsets->addWidget(picture);
    offsets->addWidget(clear);
    // The arrows and the two background buttons share the cell at row 1, column 6, which spans two
    // columns.
    grid->addLayout(offsets, 1, 6, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("快递公司"), pageBox), 2, 0);
    grid->addWidget(m_carrier, 2, 1);
    return pageBox;
}

QWidget* TemplateDesigner::buildFontTool() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->addWidget(new QLabel(QStringLiteral("字体设置"), bar));
    m_fontName = new QComboBox(bar);
    m_fontName->setEditable(true);
    // Every installed font family is listed, and the box stays editable, so any name can be typed.
    m_fontName->addItems(QFontDatabase::families());
    m_itemFontSize = spinBox(bar, 4, 100);
    row->addWidget(m_fontName);
    row->addWidget(new QLabel(QStringLiteral("字号"), bar));
    row->addWidget(m_itemFontSize);
    m_bold = toolButton(bar, QStringLiteral("B"));
    m_italic = toolButton(bar, QStringLiteral("I"));
    m_underline = toolButton(bar, QStringLiteral("U"));
    m_strikeOut = toolButton(bar, QStringLiteral("S"));
    m_alignLeft = toolButton(bar, QStringLiteral("左"));
    m_alignCenter = toolButton(bar, QStringLiteral("中"));
    m_alignRight = toolButton(bar, QStringLiteral("右"));
    // The button group makes the three alignment buttons exclusive, so only one stays checked at a
    // time.
    auto* alignment = new QButtonGroup(bar);
    for (QToolButton* b : {m_alignLeft, m_alignCenter, m_alignRight})
        alignment->addButton(b);
    for (QToolButton* b :
         {m_bold, m_italic, m_underline, m_strikeOut, m_alignLeft, m_alignCenter, m_alignRight})
        row->addWidget(b);
    // The 背景 swatch passes false to chooseColor and the 字 swatch passes true.
    m_color = new ColorLabel(QStringLiteral("背景"), bar, [this] { chooseColor(false); });
    m_fontColor = new ColorLabel(QStringLiteral("字"), bar, [this] { chooseColor(true); });
    row->addWidget(m_color);
    row->addWidget(m_fontColor);
    auto* bigMarkerButton = new QPushButton(QStringLiteral("大头笔效果"), bar);
    bigMarkerButton->setAutoDefault(false);
    row->addWidget(bigMarkerButton);
    row->addStretch();
    connect(bigMarkerButton, &QPushButton::clicked, this, [this] { applyBigMarker(); });

    connect(m_fontName, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        if (name.trimmed().isEmpty())
            return; // an emptied box keeps the stored name
        // Only items with their own font take the name, and the trimmed text is what gets stored.
        applyToSelection([&name](TemplateItem& item) {
            if (item.hasOwnFont())
                item.font.name = name.trimmed();
        });
    });
    connect(m_itemFontSize, &QSpinBox::valueChanged, this, [this](int size) {
        applyToSelection([size](TemplateItem& item) {
            if (item.hasOwnFont())
                item.font.pointSize = size;
        });
    });
    // Each style button is paired with the ItemFont flag it sets; the checked state from clicked
    // becomes that flag's value for every selected item with its own font.
    const std::pair<QToolButton*, bool ItemFont::*> styles[] = {{m_bold, &ItemFont::bold},
                                                                {m_italic, &ItemFont::italic},
                                                                {m_underline, &ItemFont::underline},
                                                                {m_strikeOut, &ItemFont::strikeOut}};
    for (const auto& [button, style] : styles)
        connect(button, &QToolButton::clicked, this, [this, style = style](bool on) {
            applyToSelection([style, on](TemplateItem& item) {
                if (item.hasOwnFont())
                    item.font.*style = on;
            });
        });
    const std::pair<QToolButton*, Qt::Alignment> aligns[] = {
        {m_alignLeft, Qt::AlignLeft}, {m_alignCenter, Qt::AlignHCenter}, {m_alignRight, Qt::AlignRight}};
    for (const auto& [button, align] : aligns)
        connect(button, &QToolButton::clicked, this, [this, a = align] {
            // Centre leaves tick boxes as they are, while left and right reach every kind of item.
            applyToSelection([a](TemplateItem& item) {
                // A tick box stands at the left or the right of its box.
                if (item.kind != TemplateItem::Kind::TickBox || a != Qt::AlignHCenter)
                    item.alignment = a;
            });
        });
    return bar;
}

QWidget* TemplateDesigner::buildPositionTool() {
    auto* bar = new QWidget(this);
    auto* row = new QHBoxLayout(bar);
    row->addWidget(new QLabel(QStringLiteral("位置大小调整"), bar));
    m_fieldLabel = new QLabel(bar);
    m_fieldLabel->setMinimumWidth(90);
    m_fieldLabel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    row->addWidget(m_fieldLabel);
    // Item geometry is in canvas pixels, 1 to 1600 for each box, and is tracked on every
    // keystroke.
    m_itemWidth = spinBox(bar, 1, 1600);
    m_itemHeight = spinBox(bar, 1, 1600);
    m_itemLeft = spinBox(bar, 1, 1600);
    m_itemTop = spinBox(bar, 1, 1600);
    const std::pair<const char*, QSpinBox*> boxes[] = {
        {"  宽度", m_itemWidth}, {"  高度", m_itemHeight}, {"  左边", m_itemLeft}, {"  上边", m_itemTop}};
    for (const auto& [caption, box] : boxes) {
        row->addWidget(new QLabel(QString::fromUtf8(caption), bar));
        row->addWidget(box);
        // Each of the four boxes refreshes the millimetre label as well as the item.
        connect(box, &QSpinBox::valueChanged, this, [this] { showMillimetres(); });
    }
    m_mm = new QLabel(bar);
    m_mm->setObjectName(QStringLiteral("mmLabel"));
    row->addWidget(m_mm);
    // Width and height keep the item's left and top, while left and top move the item without
    // resizing it: (10, 20, 50 x 30) becomes (40, 20, 50 x 30) when left is set to 40, and (10,
    // 20, 80 x 30) when width is set to 80. Each call passes true as the second argument to
    // applyToSelection.
    connect(m_itemWidth, &QSpinBox::valueChanged, this, [this](int v) {
        applyToSelection([v](TemplateItem& item) { item.geometry.setWidth(v); }, true);
    });
    connect(m_itemHeight, &QSpinBox::valueChanged, this, [this](int v) {
        applyToSelection([v](TemplateItem& item) { item.geometry.setHeight(v); }, true);
    });
    connect(m_itemLeft, &QSpinBox::valueChanged, this, [this](int v) {
        applyToSelection([v](TemplateItem& item) { item.geometry.moveLeft(v); }, true);
    });
    connect(m_itemTop, &QSpinBox::valueChanged, this,
            [this](int v) { applyToSelection([v](TemplateItem& item) { item.geometry.moveTop(v); }, true); });
    row->addWidget(new QLabel(QStringLiteral("对齐"), bar));
    const std::pair<const char*, const char*> sides[] = {
        {"left", "左对齐"}, {"right", "右对齐"}, {"down", "下对齐"}, {"top", "上对齐"}};
    for (const auto& [side, hint] : sides) {
        // The button shows the first character of its hint, while alignSelection receives the
        // Latin side name: 下对齐 shows 下 and passes "down".
        QToolButton* b = toolButton(bar, QString::fromUtf8(hint).left(1), false);
        b->setToolTip(QString::fromUtf8(hint));
        connect(b, &QToolButton::clicked, this, [this, s = QString::fromLatin1(side)] { alignSelection(s); });
        row->addWidget(b);
    }
    row->addWidget(new QLabel(QStringLiteral("Tab次序"), bar));
    m_tabOrder = spinBox(bar, 0, 200);
    row->addWidget(m_tabOrder);
    row->addStretch();
    // A tab order change goes through applyPanel, like the type panel's fields, and not through
    // applyToSelection.
    connect(m_tabOrder, &QSpinBox::valueChanged, this, &TemplateDesigner::applyPanel);
    return bar;
}

QWidget* TemplateDesigner::buildTypePanel() {
    auto* dataTypePanel = new QWidget(this);
    auto* row = new QHBoxLayout(dataTypePanel);
    row->addWidget(new QLabel(QStringLiteral("类型"), dataTypePanel));
    m_dateType = new QComboBox(dataTypePanel);
    m_dateType->addItems({QStringLiteral("录入"), QStringLiteral("克隆"), QStringLiteral("文本"),
                          QStringLiteral("图片"), QStringLiteral("编码")});
    row->addWidget(m_dateType);
    // Each panel wraps a caption and its box, takes an equal stretch in the row and starts hidden.
    auto panel = [dataTypePanel, row](const QString& caption, QWidget* box) {
        auto* p = new QWidget(dataTypePanel);
        auto* l = new QHBoxLayout(p);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(caption, p));
        l->addWidget(box, 1);
        row->addWidget(p, 1);
        p->hide();
        return p;
    };
    m_dataFrom = new QComboBox(dataTypePanel);
    for (const auto& e : FieldCatalog::entries())
        m_dataFrom->addItem(e.caption);
    // The catalogue captions fill the source box in catalogue order, and none is selected at
    // first.
    m_dataFrom->setCurrentIndex(-1);
    m_sourcePanel = panel(QStringLiteral("来源"), m_dataFrom);
    m_text = new QLineEdit(dataTypePanel);
    m_textPanel = panel(QStringLiteral("文本"), m_text);
    auto* imageRow = new QWidget(dataTypePanel);
    auto* imageLayout = new QHBoxLayout(imageRow);
    imageLayout->setContentsMargins(0, 0, 0, 0);
    m_imagePath = new QLineEdit(imageRow);
    auto* imagePathButton = toolButton(imageRow, QStringLiteral("..."), false);
    imageLayout->addWidget(m_imagePath, 1);
    imageLayout->addWidget(imagePathButton);
    m_imagePanel = panel(QStringLiteral("图片路径"), imageRow);
    auto* barRow = new QWidget(dataTypePanel);
    auto* barLayout = new QHBoxLayout(barRow);
    m_barKind = new QComboBox(barRow);
    m_barKind->setObjectName(QStringLiteral("barKindBox"));
    // The first entry's data is an empty string. Each code entry carries its Latin name as data
    // and a readable caption, so CODE128 shows as Code 128 条码.
    m_barKind->addItem(QStringLiteral("文字"), QString());
    for (const char* kind : {"CODE128", "QR", "PDF417"})
        m_barKind->addItem(QString::fromLatin1(kind) == QLatin1String("CODE128")
                               ? QStringLiteral("Code 128 条码")
                           : QString::fromLatin1(kind) == QLatin1String("QR") ? QStringLiteral("二维码")
                                                                              : QStringLiteral("PDF417"),
                           QString::fromLatin1(kind));
    m_barText = new QCheckBox(QStringLiteral("条码下显示号码"), barRow);
    barLayout->setContentsMargins(0, 0, 0, 0);
    barLayout->addWidget(new QLabel(QStringLiteral("显示为"), barRow));
    barLayout->addWidget(m_barKind);
    barLayout->addWidget(m_barText);
    m_barFit = new QLabel(barRow);
    m_barFit->setObjectName(QStringLiteral("barFitLabel"));
    QPalette red = m_barFit->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    m_barFit->setPalette(red);
    barLayout->addWidget(m_barFit);
    m_barPanel = panel(QString(), barRow);
    // Where an address prints its region, so that it stands once on the waybill.
    m_region = new QComboBox(dataTypePanel);
    m_region->setObjectName(QStringLiteral("regionBox"));
    // Data true prints the region in its own box and leaves it out of the address; false keeps it
    // in the address.
    m_region->addItem(QStringLiteral("打印在省/市/区框中，地址中不再打印"), true);
    m_region->addItem(QStringLiteral("打印在地址中"), false);
    m_regionPanel = panel(QStringLiteral("省市区"), m_region);
    m_rotate = new QComboBox(dataTypePanel);
    m_rotate->setObjectName(QStringLiteral("rotateBox"));
    // Each rotation entry carries its degrees as data.
    for (int degrees : {0, 90, 180, 270})
        m_rotate->addItem(QStringLiteral("%1°").arg(degrees), degrees);
    row->addWidget(new QLabel(QStringLiteral("旋转"), dataTypePanel));
    row->addWidget(m_rotate);
    row->addStretch();
    connect(m_dateType, &QComboBox::currentIndexChanged, this, [this] {
        // Panels are switched before applyPanel runs, so they already match the new type by the
        // time its values are applied.
        switchTypePanels();
        applyPanel();
    });
    connect(m_dataFrom, &QComboBox::currentTextChanged, this, &TemplateDesigner::applyPanel);
    // The text and the image path are applied on every keystroke, not only when editing ends.
    connect(m_text, &QLineEdit::textChanged, this, &TemplateDesigner::applyPanel);
    connect(m_imagePath, &QLineEdit::textChanged, this, &TemplateDesigner::applyPanel);
    connect(m_barText, &QCheckBox::toggled, this, &TemplateDesigner::applyPanel);
    connect(m_barKind, &QComboBox::currentIndexChanged, this, &TemplateDesigner::applyPanel);
    connect(m_rotate, &QComboBox::currentIndexChanged, this, &TemplateDesigner::applyPanel);
    connect(m_region, &QComboBox::currentIndexChanged, this, &TemplateDesigner::applyPanel);
    connect(imagePathButton, &QToolButton::clicked, this, [this] {
        // The pictures folder is created first so the dialog can open in it. An empty result from
        // a cancelled dialog leaves the path as it was, and a chosen file reaches applyPanel
        // through textChanged.
        const QString pictures = AppPaths::filePath(QStringLiteral("Img"));
        AppPaths::makeDir(pictures);
        const QString file = Seam::current().openFileNameIn(
            QStringLiteral("图片"),
            QStringLiteral("图片文件(*.jpg;*.jpeg;*.png;*.bmp)|*.jpg;*.jpeg;*.png;*.bmp"), pictures);
        if (!file.isEmpty())
            m_imagePath->setText(file);
    });
    return dataTypePanel;
}

QWidget* TemplateDesigner::buildFieldColumn() {
    auto* sidePanel = new QWidget(this);
    auto* col = new QVBoxLayout(sidePanel);
    col->addWidget(new QLabel(QStringLiteral("录入项目选取"), sidePanel));
    auto* filterRow = new QHBoxLayout;
    filterRow->addWidget(new QLabel(QStringLiteral("类别筛选"), sidePanel));
    m_kind = new QComboBox(sidePanel);
    const std::pair<const char*, const char*> kinds[] = {
        {"全部", ""},     {"寄件人", "SEND"}, {"收件人", "RCV"}, {"运单", "DOC"},
        {"勾选框", "CK"}, {"自定义", "USER"}, {"邮编", "POST"},  {"系统", "SYS"}};
    // Each kind's code is its item data; the empty code of 全部 means no filter.
    for (const auto& [caption, code] : kinds)
        m_kind->addItem(QString::fromUtf8(caption), QString::fromLatin1(code));
    filterRow->addWidget(m_kind, 1);
    col->addLayout(filterRow);
    // The field table's columns are declared before open(). The model then shows the description
    // and show columns, plus Kind, which is hidden but serves as the filter column.
    for (const auto& [name, type] : {std::pair{"Kind", QMetaType::QString},
                                     {"type", QMetaType::QString},
                                     {"FieldName", QMetaType::QString},
                                     {"FieldDesc", QMetaType::QString},
                                     {"show", QMetaType::Bool},
                                     {"ID", QMetaType::Int}})
        m_fields.addField(QLatin1String(name), type, true);
    m_fields.open();
    auto* model = new MemDataSetModel(&m_fields, this);
    model->setColumns({"FieldDesc", "show", "Kind"}, {"项目名称", "显示", "Kind"});
    m_filter = new QSortFilterProxyModel(this);
    m_filter->setSourceModel(model);
    m_filter->setFilterKeyColumn(2);
    m_fieldList = new QTableView(sidePanel);
    m_fieldList->setModel(m_filter);
    m_fieldList->setColumnHidden(2, true);
    m_fieldList->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_fieldList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_fieldList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_fieldList->verticalHeader()->hide();
    col->addWidget(m_fieldList, 1);
    // A row is always current, as the list shows it, so 添加选定项目 adds what is marked.
    auto firstRowCurrent = [this] {
        if (!m_fieldList->currentIndex().isValid() && m_filter->rowCount() > 0)
            m_fieldList->selectRow(0);
    };
    connect(m_kind, &QComboBox::currentIndexChanged, this, [this, firstRowCurrent] {
        const QString code = m_kind->currentData().toString();
        // The code is anchored, so the filter on column 2 keeps only rows whose Kind equals it
        // exactly: SEND does not match a longer kind that merely starts with SEND. The empty code
        // clears the filter.
        m_filter->setFilterRegularExpression(code.isEmpty() ? QString() : QStringLiteral("^%1$").arg(code));
        firstRowCurrent();
    });
    // A reset or newly inserted rows can leave no current row, so the first row is selected again.
    connect(m_filter, &QAbstractItemModel::modelReset, this, firstRowCurrent);
    connect(m_filter, &QAbstractItemModel::rowsInserted, this, firstRowCurrent);
    // A double click adds the row, just as the 添加选定项目 button does.
    Guarded::connect(m_fieldList, &QTableView::doubleClicked, this, [this] { addSelectedFields(); });
    auto* buttons = new QGridLayout;
    auto button = [this, sidePanel](const QString& caption, std::function<void()> run) {
        auto* b = new QPushButton(caption, sidePanel);
        b->setAutoDefault(false);
        Guarded::connect(b, &QPushButton::clicked, this, run);
        return b;
    };
    buttons->addWidget(button(QStringLiteral("添加选定项目"), [this] { addSelectedFields(); }), 0, 0);
    QPushButton* del = button(QStringLiteral("删除项目(Del)"), [this] { deleteSelectedItems(); });
    // Delete is the button's own shortcut and is active while the designer window is active.
    del->setShortcut(Qt::Key_Delete);
    buttons->addWidget(del, 0, 1);
    buttons->addWidget(button(QStringLiteral("添加文本"), [this] { addText(); }), 1, 0);
    buttons->addWidget(button(QStringLiteral("添加图片"), [this] { addPicture(); }), 1, 1);
    col->addLayout(buttons);
    return sidePanel;
}
