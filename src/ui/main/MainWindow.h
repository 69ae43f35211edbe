#pragma once

#include "PrintJobs.h"
#include "ToolWindows.h"
#include "Waybill.h"

#include <QMainWindow>
#include <memory>

class QAction;
class QComboBox;
class QSpinBox;
class QLabel;
class QMenu;
class QScrollArea;
class EntryView;
class WaybillTemplate;

// The main window: the chosen template's form picture with its fill-in fields, the
// template chooser and the commands.
class PrintService;

class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    Waybill& doc() { return m_doc; }
    ToolWindows& zemCallForm() { return m_call; }
    WaybillTemplate* currentTemplate() const { return m_doc.waybillTemplate(); }
    QComboBox* templateBox() const { return m_templateBox; }
    QSpinBox* copiesBox() const { return m_copies; } // 份数
    QAction* saveHistory() const { return m_saveHistory; }
    QWidget* formPanel() const { return m_form; }
    QScrollArea* body() const { return m_body; }
    QMenu* entryMenu() const { return m_entryMenu; }

    // The command table, by action name ("actNewDoc", ...).
    QAction* action(const QString& name) const;

    void loadTemplateList();
    int templateIdOf(const QString& name) const;
    void selectTemplate();
    // Loads the template named by the chooser's text.
    void loadChosenTemplate();
    void saveSettings();
    // Re-centres the waybill in the scroll box (never at a negative position).
    void fitFormToView();
    // After a print (its jobs were recorded as they left): when every record is printed,
    // maybe a new waybill; when a batch stopped part-way, the printed ones leave it and the
    // rest stays open to be printed again.
    void afterPrinted();
    // F7: the batch window, then one record per receiver with its own number, previewed.
    void batchPrint();
    // Options, then PrintMan, NewDocType, AfterPrint (and the history item) read again.
    void openOptions();
    // F4: the designer on the current template; afterwards the list and the template are
    // loaded again by name.
    void designTemplate();
    void exportTemplate();
    // Any clashing name is asked again through the rename dialog.
    void importTemplate();
    // Maintenance; after a restore the template list and a new waybill are loaded.
    void openMaintenance();
    void openDatabaseSetup();
    // Once the window is up at start: the first-start assistant where it is due (the open
    // waybill then takes the default sender it set), and a warning when printed waybills
    // still wait to be recorded.
    void afterShown();
    // Lets go of everything that holds the database (the template, the held numbers).
    void releaseDatabase();
    // Whether a web page's task prints now (then said, and the caller does nothing).
    bool webTaskPrinting();
    // The print service runs while 系统设置 says so; a port it cannot take is told.
    void applyServiceOption();
    PrintService* service() const { return m_service.get(); }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMenu* m_entryMenu = nullptr;
    QComboBox* m_templateBox = nullptr;
    QWidget* m_docButton = nullptr;
    QScrollArea* m_body = nullptr;
    QWidget* m_form = nullptr;
    EntryView* m_view = nullptr; // the items of the waybill's template over the form
    QAction* m_saveHistory = nullptr;
    QSpinBox* m_copies = nullptr;
    void buildToolStrip();
    void buildCommands();
    void buildMenus();
    QAction* addMenuAction(const char* name, const QString& caption, const QKeySequence& shortcut = {},
                           const QString& hint = {});
    using ReportRoutine = std::function<int(const ReportPage&, QWidget*, PrintJobs::JobRecorder*)>;
    // Print, preview or design the open waybill; a print runs afterPrinted once.
    void runReport(const ReportRoutine& routine);
    // The waybill's sender ("S") or receiver ("R") into the address book, through its editor.
    void saveContact(const QString& side);
    void saveValues();
    void showEntryMenu();
    void openGuide();
    // The user guide shipped with the program; empty when it is not there.
    static QString userGuide();
    void showAbout();

    Waybill m_doc;
    ToolWindows m_call;
    std::unique_ptr<PrintService> m_service;
    QWidget* m_canvas = nullptr;
    QLabel* m_formPicture = nullptr;
    QWidget* docButton() const { return m_docButton; }
    bool m_sized = false;
    bool m_closed = false;
};
