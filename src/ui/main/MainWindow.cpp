/*
 * Builds and runs the waybill entry window: a scroll area holds a grey canvas carrying the fill-in
 * form and the template picture, and the Waybill document m_doc holds the record and the loaded
 * template. buildCommands creates every action once under an object name; buildToolStrip and
 * buildMenus then look those actions up by name, so they must run after it. Choosing a template
 * swaps the template object inside m_doc, and printing goes through runReport, whose recorder
 * decides whether afterPrinted tidies the batch. Database switches and restores drop the template,
 * reload the list and start a new waybill; closing returns the waybill's numbers and saves
 * settings once.
 */
#include "MainWindow.h"

#include "AppError.h"
#include "BatchData.h"
#include "BatchPrintDialog.h"
#include "CalibrationDialog.h"
#include "ContactEditDialog.h"
#include "ContactFill.h"
#include "Database.h"
#include "DatabaseDialog.h"
#include "DbSettings.h"
#include "DbSetup.h"
#include "DefaultValues.h"
#include "EntrySurface.h"
#include "EntryView.h"
#include "FirstStart.h"
#include "FirstStartWizard.h"
#include "Guarded.h"
#include "Messages.h"
#include "Options.h"
#include "PrintCommands.h"
#include "PrintService.h"
#include "ReportComposer.h"
#include "Seam.h"
#include "Startup.h"
#include "TemplateDesigner.h"
#include "TemplateList.h"
#include "UnrecordedPrints.h"
#include "WaybillChecks.h"
#include "WaybillPrint.h"
#include "WaybillTemplate.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolTip>
#include <QUrl>
#include <QVBoxLayout>

namespace {} // namespace

// m_call is installed as the pick service for the window's lifetime and removed again in the
// destructor. Commands are built before the tool strip and the menus because both find actions by
// object name.
MainWindow::MainWindow(QWidget* parent) : QMainWindow(parent), m_call(this) {
    PickService::install(&m_call);
    setWindowTitle(QStringLiteral("Corvane快递单打印软件"));
    resize(989, 678);
    // QToolTip's palette and font are application-wide, so every tooltip in the program turns red
    // at 9 points, not only this window's.
    QPalette tips = QToolTip::palette();
    tips.setColor(QPalette::ToolTipText, QColor(255, 0, 0));
    QToolTip::setPalette(tips);
    QFont tipFont = QToolTip::font();
    tipFont.setPointSize(9);
    QToolTip::setFont(tipFont);

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);
    buildCommands();
    buildToolStrip();
    buildMenus();

    // The scroll area does not resize its widget: fitFormToView sets the canvas size itself, so a
    // large form scrolls instead of shrinking.
    m_body = new QScrollArea(central);
    m_body->setObjectName(QStringLiteral("body"));
    m_body->setFrameShape(QFrame::NoFrame);
    m_body->setWidgetResizable(false);
    m_body->setFocusPolicy(Qt::StrongFocus);
    m_canvas = new QWidget;
    m_canvas->setAutoFillBackground(true);
    QPalette grey = m_canvas->palette();
    grey.setColor(QPalette::Window, QColor(0xE8, 0xE8, 0xE6)); // 15132648
    m_canvas->setPalette(grey);
    m_body->setWidget(m_canvas);
    const EntrySurface::Paper paper = EntrySurface::newPaper(m_canvas);
    m_form = paper.form;
    m_formPicture = paper.picture;
    layout->addWidget(m_body, 1);
    // Resizes of the viewport refit the form, and mouse presses on any of these four objects are
    // routed through eventFilter.
    for (QObject* o : {static_cast<QObject*>(m_canvas), static_cast<QObject*>(m_formPicture),
                       static_cast<QObject*>(m_body->viewport()), static_cast<QObject*>(m_form)})
        o->installEventFilter(this);

    m_view = new EntryView(m_form, EntryView::Mode::Entry, this);
    m_view->follow(m_doc);
    // The steps run in order: the data set exists before options and templates use it, a template
    // is selected before newDoc, so the first waybill starts on it.
    Guarded::run([this] {
        m_doc.prepareDataSet();
        loadTemplateList();
        m_doc.loadOptions();
        selectTemplate();
        m_doc.newDoc();
    });
}

MainWindow::~MainWindow() {
    // The controls go with the template object, before the window's own children.
    m_doc.dropTemplate();
    // PickService stops pointing at this window's m_call once the window is gone.
    PickService::install(nullptr);
}

// The action is parented to the window and added to it, so its shortcut works even if no visible
// menu shows it. The object name is the key action() searches for; an empty shortcut or hint is
// simply not set.
QAction* MainWindow::addMenuAction(const char* name, const QString& caption, const QKeySequence& shortcut,
                                   const QString& hint) {
    auto* a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    if (!hint.isEmpty()) {
        a->setToolTip(hint);
        a->setStatusTip(hint);
    }
    addAction(a);
    return a;
}

// Only direct children are searched, and nullptr comes back for an unknown name, so names passed
// here must be ones created in buildCommands.
QAction* MainWindow::action(const QString& name) const {
    return findChild<QAction*>(name, Qt::FindDirectChildrenOnly);
}

// A warning from checkContact stops the save before any dialog opens. The side is "S" or "R"; any
// other value gets the receiver editor. The editor starts a new row and is filled from the
// record's fields prefixed with the side, such as "S_" for the sender.
void MainWindow::saveContact(const QString& side) {
    if (const QString warning = WaybillChecks::checkContact(m_doc.record(), side); !warning.isEmpty()) {
        showWarning(warning);
        return;
    }
    std::unique_ptr<RecordEditDialog> editor;
    if (side == QLatin1String("S"))
        editor = std::make_unique<ContactEditDialog>(QStringLiteral("S"), this);
    else
        editor = std::make_unique<ContactEditDialog>(QStringLiteral("R"), this);
    editor->openNew(QStringLiteral("Links"));
    ContactFill::fillContactFrom(m_doc.record(), editor->rows(), side + QLatin1Char('_'));
    editor->exec();
}

void MainWindow::buildCommands() {
    // Every command goes through Guarded::connect rather than a plain connect.
    auto run = [this](QAction* a, std::function<void()> f) {
        Guarded::connect(a, &QAction::triggered, this, f);
    };
    // A waybill is filled on a template: without one there is nothing to start (and no
    // number to draw).
    auto start = [this](void (Waybill::*rule)()) {
        // The returned closure holds a pointer to a Waybill member; start(&Waybill::newEmpty), for
        // example, calls m_doc.newEmpty() only when a template is loaded and otherwise shows the
        // hint.
        return [this, rule] {
            if (!m_doc.waybillTemplate())
                showInfo(QStringLiteral("请先选择模板，再开单。"));
            else
                (m_doc.*rule)();
        };
    };
    run(addMenuAction("actNewDoc", QStringLiteral("【开单】"), Qt::Key_F2,
                      QStringLiteral("可在系统设置里，设置默认的开单规则")),
        start(&Waybill::newDoc));
    run(addMenuAction("actNewEmpty", QStringLiteral("【开单】空白单")), start(&Waybill::newEmpty));
    run(addMenuAction("actNewSender", QStringLiteral("【开单】默认寄件人")), start(&Waybill::newSender));
    run(addMenuAction("actNewDfltValue", QStringLiteral("【开单】载入内容")), start(&Waybill::newDfltValue));
    run(addMenuAction("actNewDftAdd", QStringLiteral("【开单】载入内容与默认寄件人")),
        start(&Waybill::newDftAdd));
    // The receiver fields ("R_") are filled only when the parse reports success; a cancelled or
    // failed parse leaves the waybill as it is.
    run(addMenuAction("actTaobaoAddr", QStringLiteral("淘宝地址解析"), Qt::Key_F6), [this] {
        MemDataSet parsed;
        if (m_call.getTaobaoAddr(parsed))
            m_doc.fillContact(parsed, QStringLiteral("R_"));
    });
    run(addMenuAction("actImportTemplate", QStringLiteral("导入模板")), [this] { importTemplate(); });
    run(addMenuAction("actExportTemplate", QStringLiteral("导出当前模板")), [this] { exportTemplate(); });
    run(addMenuAction("actSltS", QStringLiteral("寄件人选择"), {},
                      QStringLiteral("双击编辑框，可选择寄件人")),
        [this] {
            // Like the receiver picker below, this fills only when a row was picked, and only into
            // the fields with its own prefix.
            MemDataSet picked;
            if (m_call.pickSendMan(picked))
                m_doc.fillContact(picked, QStringLiteral("S_"));
        });
    run(addMenuAction("actSltR", QStringLiteral("收件人选择"), {},
                      QStringLiteral("双击编辑框，可选择收件人")),
        [this] {
            MemDataSet picked;
            if (m_call.pickRcvMan(picked))
                m_doc.fillContact(picked, QStringLiteral("R_"));
        });
    run(addMenuAction("actSaveS", QStringLiteral("保存寄件人")),
        [this] { saveContact(QStringLiteral("S")); });
    run(addMenuAction("actSaveR", QStringLiteral("保存收件人")),
        [this] { saveContact(QStringLiteral("R")); });
    run(addMenuAction("actSaveValue", QStringLiteral("保存内容"), {},
                      QStringLiteral("常录固定项，可以用此功能保存为“默认“， 【新建并载入内容】时调入")),
        [this] { saveValues(); });
    run(addMenuAction("actDesignTemplate", QStringLiteral("模板设计与管理"), Qt::Key_F4),
        [this] { designTemplate(); });
    run(addMenuAction("actRcvMan", QStringLiteral("收件人管理")), [this] { m_call.showRcvMan(); });
    run(addMenuAction("actSendMan", QStringLiteral("寄件人管理")), [this] { m_call.showSendMan(); });
    run(addMenuAction("actCodes", QStringLiteral("编码导入")), [this] { m_call.showCodes(); });
    run(addMenuAction("actDocHistory", QStringLiteral("快递单历史查询与管理")),
        [this] { m_call.showBills(); });
    run(addMenuAction("actOption", QStringLiteral("系统设置")), [this] { openOptions(); });
    run(addMenuAction("actSysData", QStringLiteral("系统数据维护")), [this] { openMaintenance(); });
    run(addMenuAction("actDbSetup", QStringLiteral("数据库设置")), [this] { openDatabaseSetup(); });
    run(addMenuAction("actCalibrate", QStringLiteral("打印机校准")), [this] {
        // The template id comes from the box's current text, which is looked up again here rather
        // than taken from m_doc.
        CalibrationDialog window(templateIdOf(m_templateBox->currentText()), this);
        window.exec();
    });
    run(addMenuAction("actPriview", QStringLiteral("预览"), Qt::Key_F11),
        [this] { runReport(PrintCommands::previewBill); });
    QAction* print = addMenuAction("actPrint", QStringLiteral("打印"), Qt::Key_F12);
    run(print, [this] { runReport(PrintCommands::printBill); });
    // Ctrl+P does not print by itself; it triggers the print action, so both go through the same
    // runReport path.
    connect(addMenuAction("Action1", QStringLiteral("Action1"), QKeySequence(Qt::CTRL | Qt::Key_P)),
            &QAction::triggered, print, &QAction::trigger);
    QAction* design = addMenuAction("actPrintDesign", QStringLiteral("打印设计"));
    design->setVisible(false);
    run(design, [this] { runReport(PrintCommands::designBill); });
    run(addMenuAction("actBatchPrint", QStringLiteral("批量打印"), Qt::Key_F7), [this] { batchPrint(); });
    run(addMenuAction("actOperate", QStringLiteral("【操作】"), Qt::Key_F3), [this] { showEntryMenu(); });
    // Exit goes through close(), so closeEvent's cleanup runs for it as for the window's own close
    // button.
    connect(addMenuAction("actExit", QStringLiteral("退出"), QKeySequence(Qt::CTRL | Qt::Key_Q)),
            &QAction::triggered, this, &QWidget::close);
    run(addMenuAction("actHelp", QStringLiteral("【操作说明】"), Qt::Key_F1), [this] { openGuide(); });
    run(addMenuAction("actAbout", QStringLiteral("关于...")), [this] { showAbout(); });

    // This checkable item is not added with addMenuAction, so it has no shortcut of its own. It
    // starts checked, and selectTemplate then sets it from the saved option.
    m_saveHistory = new QAction(QStringLiteral("打印时保存快递单历史 "), this);
    m_saveHistory->setObjectName(QStringLiteral("actPrintSave"));
    m_saveHistory->setCheckable(true);
    m_saveHistory->setChecked(true);
    m_saveHistory->setToolTip(QStringLiteral("打印时，是否保存到单据历史"));
}

void MainWindow::buildToolStrip() {
    // A tool bar keeps every button reachable in a narrow window: what does not fit goes
    // behind its extension button instead of being cut off.
    auto* templateBar = addToolBar(QStringLiteral("模板选择"));
    templateBar->setObjectName(QStringLiteral("templateBar"));
    templateBar->setMovable(false);
    templateBar->setFloatable(false);
    templateBar->setContextMenuPolicy(Qt::PreventContextMenu);
    templateBar->setStyleSheet(QStringLiteral("QToolBar { spacing: 6px; padding: 4px 6px; }"));
    auto* templateLabel = new QLabel(QStringLiteral("模板选择"), templateBar);
    QPalette blue = templateLabel->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    templateLabel->setPalette(blue);
    templateBar->addWidget(templateLabel);
    m_templateBox = new QComboBox(templateBar);
    m_templateBox->setObjectName(QStringLiteral("templateBox"));
    // Typed text never becomes a list item, and each change of the text, typed or chosen, reloads
    // the template through currentTextChanged.
    m_templateBox->setEditable(true);
    m_templateBox->setInsertPolicy(QComboBox::NoInsert);
    m_templateBox->setMaxVisibleItems(16);
    QFont comboFont(QStringLiteral("Arial"));
    comboFont.setPixelSize(16);
    m_templateBox->setFont(comboFont);
    m_templateBox->setFixedSize(166, 26);
    templateBar->addWidget(m_templateBox);
    Guarded::connect(m_templateBox, &QComboBox::currentTextChanged, this, [this] { loadChosenTemplate(); });

    // Every strip button is 28 pixels high at the given width, and auto-default is off so Enter in
    // a field does not press one. Blue text is set for the active and inactive states only.
    auto button = [templateBar](const QString& caption, int width, bool blueFont) {
        auto* b = new QPushButton(caption, templateBar);
        b->setFixedSize(width, 28);
        b->setAutoDefault(false);
        if (blueFont) {
            QPalette p = b->palette();
            p.setColor(QPalette::Active, QPalette::ButtonText, Qt::blue);
            p.setColor(QPalette::Inactive, QPalette::ButtonText, Qt::blue);
            b->setPalette(p);
        }
        templateBar->addWidget(b);
        return b;
    };
    auto* loadButton = button(QStringLiteral("载入"), 56, false);
    loadButton->setToolTip(QStringLiteral("载入模板格式"));
    Guarded::connect(loadButton, &QPushButton::clicked, this, [this] { loadChosenTemplate(); });
    // Each row names an action already built; the button mirrors that action's enabled state and
    // triggers it when clicked.
    const struct {
        const char* action;
        QString caption;
        int width;
        bool blue;
    } buttons[] = {{"actDesignTemplate", QStringLiteral("模板设计 F4"), 102, false},
                   {"actOperate", QStringLiteral("【操作】F3"), 97, false},
                   {"actNewDoc", QStringLiteral("【开单】 F2  "), 120, true},
                   {"actPriview", QStringLiteral("预览 F11"), 79, false},
                   {"actPrint", QStringLiteral("【打印】F12"), 120, true},
                   {"actHelp", QStringLiteral("【操作说明】F1"), 119, false}};
    for (const auto& b : buttons) {
        QAction* a = action(QLatin1String(b.action));
        QPushButton* pb = button(b.caption, b.width, b.blue);
        pb->setEnabled(a->isEnabled());
        connect(a, &QAction::changed, pb, [pb, a] { pb->setEnabled(a->isEnabled()); });
        connect(pb, &QPushButton::clicked, a, &QAction::trigger);
        // The operation button is kept so showEntryMenu can place the menu under it.
        if (QLatin1String(b.action) == QLatin1String("actOperate"))
            m_docButton = pb;
        if (QLatin1String(b.action) == QLatin1String("actPrint")) {
            // Sheets per waybill, each waybill's together.
            templateBar->addWidget(new QLabel(QStringLiteral("份数"), templateBar));
            // The value is read by runReport into page.copies, from 1 to 99.
            m_copies = new QSpinBox(templateBar);
            m_copies->setObjectName(QStringLiteral("copiesBox"));
            m_copies->setRange(1, 99);
            m_copies->setToolTip(QStringLiteral("每张快递单打印几份"));
            templateBar->addWidget(m_copies);
        }
    }
}

void MainWindow::buildMenus() {
    // "-" becomes a separator and "actPrintSave" is taken from m_saveHistory directly; every other
    // name is looked up with action().
    auto fill = [this](QMenu* menu, const QStringList& names) {
        for (const QString& n : names) {
            if (n == QLatin1String("-"))
                menu->addSeparator();
            else if (n == QLatin1String("actPrintSave"))
                menu->addAction(m_saveHistory);
            else
                menu->addAction(action(n));
        }
    };
    fill(menuBar()->addMenu(QStringLiteral("系统(&S)")),
         {"actOption", "actCalibrate", "-", "actSysData", "actDbSetup", "-", "actExit"});
    fill(menuBar()->addMenu(QStringLiteral("功能(&F)")),
         {"actDesignTemplate", "-", "actImportTemplate", "actExportTemplate", "-", "actRcvMan", "actSendMan",
          "-", "actCodes", "-", "actBatchPrint", "-", "actDocHistory", "-", "actPriview", "actPrint"});
    fill(menuBar()->addMenu(QStringLiteral("帮助(&H)")), {"actHelp", "-", "actAbout"});
    // The entry menu is opened by a right click on the canvas, the picture or the viewport, and by
    // the operation command (F3 or its button).
    m_entryMenu = new QMenu(this);
    m_entryMenu->setObjectName(QStringLiteral("entryMenu"));
    m_entryMenu->setToolTipsVisible(true);
    fill(m_entryMenu, {"actNewDoc",
                       "-",
                       "actNewEmpty",
                       "actNewSender",
                       "actNewDfltValue",
                       "actNewDftAdd",
                       "-",
                       "actTaobaoAddr",
                       "-",
                       "actSltS",
                       "actSltR",
                       "-",
                       "actSaveS",
                       "actSaveR",
                       "-",
                       "actSaveValue",
                       "-",
                       "actDesignTemplate",
                       "-",
                       "actImportTemplate",
                       "actExportTemplate",
                       "-",
                       "actPrintSave",
                       "-",
                       "actDocHistory",
                       "-",
                       "actBatchPrint",
                       "-",
                       "actPriview",
                       "actPrint"});
}

void MainWindow::loadTemplateList() {
    // Signals are blocked so that clearing and refilling the box do not load templates one by one.
    // The box ends with no selection and empty text; each caller here follows with selectTemplate,
    // which does the load.
    const QSignalBlocker block(m_templateBox);
    m_templateBox->clear();
    for (const TemplateList::Entry& t : TemplateList::all())
        m_templateBox->addItem(t.name);
    m_templateBox->setCurrentIndex(-1);
    m_templateBox->setEditText(QString());
}

int MainWindow::templateIdOf(const QString& name) const {
    return TemplateList::idOf(name);
}

// The template m_doc already holds wins; with none, the last saved name is tried. MatchFixedString
// compares without regard to case, so a saved "a" still finds the item "A". If nothing matches,
// the box keeps its text and loadChosenTemplate still runs on it.
void MainWindow::selectTemplate() {
    QString name = m_doc.templateName();
    if (name.isEmpty())
        name = Options::LastTemplate.read();
    if (!name.isEmpty()) {
        const int index = m_templateBox->findText(name, Qt::MatchFixedString);
        if (index >= 0) {
            // The blocker keeps this change from loading the template too; the explicit call below
            // loads it exactly once.
            const QSignalBlocker block(m_templateBox);
            m_templateBox->setCurrentIndex(index);
        }
    }
    loadChosenTemplate();
    m_saveHistory->setChecked(Options::SaveHistory.read());
}

void MainWindow::loadChosenTemplate() {
    // The template before goes first: a new one that cannot be loaded leaves none.
    m_formPicture->clear();
    m_doc.setTemplate(nullptr, 0, {});
    const QString name = m_templateBox->currentText();
    const int id = templateIdOf(name);
    // The model's data set points at m_doc's record, so the template's controls work on the same
    // record the document holds. The picture is taken before the model is moved into m_doc.
    auto model = std::make_unique<WaybillTemplate>(id, Database::instance()->connection());
    model->dataSet = &m_doc.record();
    const QPixmap picture = QPixmap::fromImage(model->picture);
    m_doc.setTemplate(std::move(model), id, name);
    m_formPicture->setPixmap(picture);
    // Scroll positions go back to the top-left, and the picture is stretched over the form and
    // lowered behind the fill-in controls before the canvas is refit.
    m_body->horizontalScrollBar()->setValue(0);
    m_body->verticalScrollBar()->setValue(0);
    m_formPicture->setGeometry(m_form->rect());
    m_formPicture->lower();
    fitFormToView();
}

// The canvas is at least the viewport's size and the form is centred in it, or put at 0 where it
// is larger. With a 900×600 viewport and an 800×700 form the canvas is 900×700 and the form sits
// at (50, 0).
void MainWindow::fitFormToView() {
    const QSize view = m_body->viewport()->size();
    const QSize print = m_form->size();
    m_canvas->resize(std::max(view.width(), print.width()), std::max(view.height(), print.height()));
    m_form->move(std::max(0, (view.width() - print.width()) / 2),
                 std::max(0, (view.height() - print.height()) / 2));
}

void MainWindow::saveSettings() {
    // The template the waybill took, not one chosen that could not be loaded.
    if (!m_doc.templateName().isEmpty())
        Options::LastTemplate.write(m_doc.templateName());
    // The history setting is saved whether or not a template was loaded.
    Options::SaveHistory.write(m_saveHistory->isChecked());
}

void MainWindow::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // Only the first show sizes the window; later shows, such as after being restored, keep the
    // user's size.
    if (m_sized)
        return;
    m_sized = true;
    const QSize screen = this->screen()->geometry().size();
    // Above 1024×768 the window is centred at 1024×742: on a 1920×1080 screen it goes to (448,
    // 156). Smaller screens get the full width, 24 pixels less height, and the maximized state.
    if (screen.width() > 1024 && screen.height() > 768) {
        setGeometry((screen.width() - 1024) / 2, (screen.height() - 768) / 2, 1024, 742);
    } else {
        setGeometry(0, 0, screen.width(), screen.height() - 24);
        setWindowState(windowState() | Qt::WindowMaximized);
    }
    m_body->setFocus();
    fitFormToView();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // A web page's task stops after the document being printed; the page may send it
    // again, and what is on paper is not printed twice.
    if (m_service)
        m_service->stop();
    // m_closed makes numbers go back and settings get saved only once, even when close events
    // arrive again.
    if (!m_closed) {
        m_closed = true;
        Guarded::run([this] {
            m_doc.returnNumbers();
            saveSettings();
        });
    }
    QMainWindow::closeEvent(event);
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    // Only the viewport's resizes refit the form; the other watched objects' resizes pass on.
    if (event->type() == QEvent::Resize && watched == m_body->viewport())
        fitFormToView();
    if (event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A fill-in control's unhandled press reaches the waybill panel: no menu there.
        if (watched == m_form)
            return true;
        // A right press on the canvas, picture or viewport opens the entry menu at the cursor and
        // is consumed.
        if (mouse->button() == Qt::RightButton) {
            m_entryMenu->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QMainWindow::eventFilter(watched, event);
}

// Without a template nothing happens. Tick marks are spread and changed fields renewed before the
// page is composed, so the page shows the record as it stands. afterPrinted runs only if the
// recorder counted at least one sheet sent.
void MainWindow::runReport(const ReportRoutine& routine) {
    if (!m_doc.waybillTemplate())
        return;
    m_doc.spreadTicks();
    m_doc.renewChanged();
    ReportPage page = m_doc.compose();
    page.copies = m_copies->value();
    WaybillPrint recorder(m_doc, m_saveHistory->isChecked());
    routine(page, this, &recorder);
    if (recorder.sent() > 0)
        afterPrinted();
}

void MainWindow::batchPrint() {
    if (!m_doc.waybillTemplate())
        return;
    // A batch starts from a new waybill, never from one printed as it stands (its receiver,
    // goods and remarks belong to a parcel that went out).
    m_doc.record().post();
    if (m_doc.printedAsIs(0))
        m_doc.newDoc();
    BatchPrintDialog batch(
        &m_call, [this](MemDataSet& out) { return m_call.getTaobaoAddr(out); }, this);
    batch.records().assign(m_doc.record());
    batch.prepareBatch();
    batch.setComposer([this](const MemDataSet* records) {
        return ReportComposer::composeRecords(*m_doc.waybillTemplate(), records);
    });
    batch.exec();
    if (!batch.batchOk())
        return;
    // The bar runs from 0 to the number of batch records and appears only if building takes longer
    // than 500 ms. The callback processes events so the cancel button answers, and returns false
    // once it was pressed.
    QProgressDialog progress(QStringLiteral("正在生成快递单…"), QStringLiteral("取消"), 0,
                             batch.records().recordCount(), this);
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(500);
    const bool built = m_doc.fillBatch(batch.records(), [&progress](int done) {
        progress.setValue(done);
        QApplication::processEvents();
        return !progress.wasCanceled();
    });
    progress.reset();
    // When fillBatch reports it did not finish, neither order numbers nor a preview follow.
    if (!built)
        return;
    m_doc.setOrderNumbers(BatchData::orderNumbers(batch.receivers()), batch.ordersAgainAgreed());
    // Said once the progress window is gone, so it can be answered; the waybills without
    // a number print as they are.
    if (const QString message = m_doc.withoutNumberMessage(); !message.isEmpty())
        showInfo(message);
    // A built batch opens in preview, not straight to the printer.
    runReport(PrintCommands::previewBill);
}

void MainWindow::designTemplate() {
    {
        TemplateDesigner designer(this);
        for (int i = 0; i < m_templateBox->count(); ++i)
            designer.templateNames() << m_templateBox->itemText(i);
        designer.openTemplate(templateIdOf(m_templateBox->currentText()));
        designer.showMaximized();
        designer.exec();
    }
    loadTemplateList();
    selectTemplate();
}

void MainWindow::exportTemplate() {
    if (!m_doc.waybillTemplate())
        return;
    // The suggested file name is the loaded template's name plus ".dat", such as "A.dat" for a
    // template named "A".
    const QString file = Seam::current().saveFileName(
        QStringLiteral("导出当前模板"), QStringLiteral("模板文件(*.dat)|*.dat"),
        m_doc.waybillTemplate()->templateName + QStringLiteral(".dat"), QStringLiteral("dat"));
    if (file.isEmpty())
        return;
    m_doc.waybillTemplate()->exportTemplate(file);
    showInfo(QStringLiteral("导出成功"));
}

void MainWindow::importTemplate() {
    const QString file =
        Seam::current().openFileName(QStringLiteral("导入模板"), QStringLiteral("模板文件 (*.dat)|*.dat"));
    // The import goes through the loaded template object, so without a template, as without a
    // file, nothing happens and the list is not reloaded.
    if (file.isEmpty() || !m_doc.waybillTemplate())
        return;
    // The list is loaded again once a file was chosen, whatever the import answers.
    const auto reload = qScopeGuard([this] {
        loadTemplateList();
        selectTemplate();
    });
    if (m_doc.waybillTemplate()->importTemplate(
            file, [this](QString& name) { return m_call.renameTemplate(name); }))
        showInfo(QStringLiteral("导入成功"));
}

void MainWindow::openOptions() {
    // Options are reloaded and the service option applied only when the dialog reports true.
    if (!m_call.showSysOption())
        return;
    m_doc.loadOptions();
    // The dialog's history setting is what the user just chose; the check item follows it.
    m_saveHistory->setChecked(Options::SaveHistory.read());
    applyServiceOption();
}

void MainWindow::applyServiceOption() {
    // When the service is turned off it is stopped only if it was listening, and the status bar
    // says so for ten seconds.
    if (!ServiceOptions::Enabled.read()) {
        if (m_service && m_service->listening()) {
            m_service->stop();
            statusBar()->showMessage(QStringLiteral("网页打印服务已停止"), 10000);
        }
        return;
    }
    // The service is made once and kept; activity text stays in the status bar until replaced,
    // while logged lines show for ten seconds.
    if (!m_service) {
        m_service = std::make_unique<PrintService>();
        m_service->setAskOrigins(true);
        connect(m_service.get(), &PrintService::activity, this,
                [this](const QString& text) { statusBar()->showMessage(text); });
        connect(m_service.get(), &PrintService::logged, this,
                [this](const QString& line) { statusBar()->showMessage(line, 10000); });
    }
    // A service already listening keeps its tasks; a changed port takes effect at the next start.
    if (m_service->listening())
        return;
    // A non-empty string from start() is the failure text, shown as a warning; on success the port
    // actually in use is shown.
    if (const QString failure = m_service->start(); !failure.isEmpty()) {
        showWarning(failure);
        return;
    }
    statusBar()->showMessage(QStringLiteral("网页打印服务已启动：ws://127.0.0.1:%1").arg(m_service->port()),
                             10000);
}

void MainWindow::releaseDatabase() {
    // Dropping the template releases the objects that work on the open database before it changes.
    m_doc.setTemplate(nullptr, 0, {});
}

bool MainWindow::webTaskPrinting() {
    // A web page's task records its waybills in the open database while it prints: the
    // database is not replaced or switched under it.
    if (!m_service || !m_service->busy())
        return false;
    // True means a web task is printing and the caller must stop; the user is told to wait for it
    // or cancel it on the page.
    showInfo(
        QStringLiteral("网页打印任务正在打印，请等它打完（或在网页上取消）后再做数据维护或更换数据库。"));
    return true;
}

void MainWindow::openDatabaseSetup() {
    if (webTaskPrinting())
        return;
    DatabaseDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The typed password is kept for the session before the switch uses it.
    DbSettings::setSessionPassword(dialog.passwordBox()->text());
    // The open waybill's numbers go back to the pool it came from before the switch.
    releaseDatabase();
    QString refused;
    // A refused switch is caught as AppError and reported after the reload; the list, the template
    // and a new waybill are loaded again either way.
    try {
        DbSetup::switchTo(dialog.chosen(), Startup::reopenDataStore);
    } catch (const AppError& e) {
        refused = e.text();
    }
    loadTemplateList();
    selectTemplate();
    m_doc.newDoc();
    if (refused.isEmpty())
        showInfo(QStringLiteral("已切换到%1。").arg(DbSettings::current().describe()));
    else
        showWarning(refused);
}

void MainWindow::openMaintenance() {
    if (webTaskPrinting())
        return;
    // A restore replaces the data inside the open connection, keeping the numbers this
    // waybill holds; once it did, the lists and the template are loaded again.
    if (!m_call.showSysData())
        return;
    loadTemplateList();
    selectTemplate();
    m_doc.newDoc();
}

void MainWindow::afterShown() {
    // The wizard runs only while FirstStart says it is pending; a new waybill follows so it starts
    // from what the wizard saved, such as the default sender.
    if (FirstStart::pending()) {
        FirstStartWizard assistant(this);
        assistant.exec();
        Guarded::run([this] { m_doc.newDoc(); });
    }
    applyServiceOption();
    if (const QString notice = Startup::takeNotice(); !notice.isEmpty())
        showWarning(notice);
    // A positive count of prints not yet in history is reported with that count; zero says
    // nothing.
    if (const int waiting = UnrecordedPrints::waiting(); waiting > 0)
        showWarning(
            QStringLiteral("有 %1 张已打印的快递单还没有记入打印历史：打印时与数据库服务器的连接中断了。"
                           "它们保存在本机，服务器恢复后的下一次打印时自动记入，单号不会再被使用。")
                .arg(waiting));
}

void MainWindow::afterPrinted() {
    const int total = m_doc.record().recordCount();
    const int printed = m_doc.printedCount();
    // Fewer sheets printed than the batch holds means printing stopped part way: the printed ones
    // are dropped and the rest stay. With 10 waybills and 4 printed, the message reads 4, 10 and
    // 6.
    if (printed < total) {
        m_doc.dropPrinted();
        showInfo(
            QStringLiteral("打印已停止：前 %1 张快递单（共 %2 张）已送到打印机，已记为已打印；"
                           "其余 %3 张没有打印，仍保留在当前批次中（单号不变），可以按 F11 预览后再打印。")
                .arg(printed)
                .arg(total)
                .arg(total - printed));
        return;
    }
    // After a full print a new waybill starts only when the after-print option equals "OP1", in
    // any case of letters.
    if (m_doc.afterPrint().compare(QLatin1String("OP1"), Qt::CaseInsensitive) == 0)
        m_doc.newDoc();
}

void MainWindow::saveValues() {
    if (!m_doc.waybillTemplate())
        return;
    // The record's current values are saved as defaults for the loaded template only; without one
    // nothing is saved.
    DefaultValues::saveDefaultValues(*m_doc.waybillTemplate(), m_doc.record());
    showInfo(QStringLiteral("保存成功"));
}

void MainWindow::showEntryMenu() {
    // The menu opens just below the operation button, 4 pixels in from its left edge.
    m_entryMenu->popup(m_docButton->mapToGlobal(QPoint(4, m_docButton->height())));
}

QString MainWindow::userGuide() {
    // Beside the program in the build tree, or where the package installs it.
    const QDir exe(QApplication::applicationDirPath());
    // The first candidate that exists wins and is returned as an absolute path; with neither, the
    // result is empty.
    for (const QString& candidate : {exe.filePath(QStringLiteral("guide/index.html")),
                                     exe.filePath(QStringLiteral("../share/doc/corvane/guide/index.html"))})
        if (QFileInfo::exists(candidate))
            return QFileInfo(candidate).absoluteFilePath();
    return {};
}

void MainWindow::openGuide() {
    const QString guide = userGuide();
    // An empty path means no guide was found in either place, so only a warning is shown.
    if (guide.isEmpty()) {
        showWarning(QStringLiteral("找不到操作说明（guide/index.html），请重新安装本程序。"));
        return;
    }
    Seam::current().showDocument(guide);
}

void MainWindow::showAbout() {
    // The version shown is the application's version as set on QApplication.
    QMessageBox::about(
        this, QStringLiteral("关于"),
        QStringLiteral("<b>Corvane快递单打印</b><br>版本 %1<br><br>在快递公司的预印运单上套打寄件人、"
                       "收件人和货物信息。<br><br>版权所有 © 2026 Corvane。保留所有权利。")
            .arg(QApplication::applicationVersion()));
}
