#include "ContactImportDialog.h"
#include "Database.h"
#include "FileSizeLimit.h"
#include "FirstStart.h"
#include "FirstStartWizard.h"
#include "MainWindow.h"
#include "ModalSteps.h"
#include "PdfProbe.h"
#include "PgCluster.h"
#include "PrintCommands.h"
#include "PrinterMemory.h"
#include "ScriptedSeam.h"
#include "Settings.h"
#include "SpreadsheetWriter.h"
#include "Startup.h"
#include "StockLabels.h"
#include "TestData.h"
#include "UserTyping.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

void click(QWizard& w, QWizard::WizardButton button) {
    QTest::mouseClick(w.button(button), Qt::LeftButton);
}

void retype(QComboBox* box, const QString& text) {
    box->lineEdit()->setFocus();
    QTest::keyClick(box->lineEdit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(box->lineEdit(), Qt::Key_Delete);
    type(box->lineEdit(), text);
}

QString senders() {
    return TestData::joined(
        "select Man || '|' || Mobile || '|' || A || '|' || IsDefault from Links where Type='S' order by ID");
}

} // namespace

class TestWelcome : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Page by page: a sender without phone is refused with the reason and the page stays;
    // the printers are remembered for the sample and every label template; a calibration
    // page goes to the chosen printer; receivers come in through the import window; 完成
    // ends it for good.
    void finishedPageByPage() {
        TestData data;
        data.openDatabase(); // a new store: the sample and label templates, the assistant pending
        ScriptedSeam seam;
        QTemporaryDir out;
        FirstStartWizard w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.currentId(), int(FirstStartWizard::SenderStep));
        type(w.nameBox(), QStringLiteral("王五"));
        click(w, QWizard::NextButton);
        QCOMPARE(seam.messages.last().text, QStringLiteral("联系电话不能为空"));
        QCOMPARE(w.currentId(), int(FirstStartWizard::SenderStep));
        type(w.mobileBox(), QStringLiteral("+86 139 0000 0000"));
        type(w.addressBox(), QStringLiteral("杭州市西湖区文三路1号"));
        click(w, QWizard::NextButton);
        QCOMPARE(w.currentId(), int(FirstStartWizard::PrinterStep));
        // The phone in its one form, the address's region in its own columns.
        QCOMPARE(senders(), QStringLiteral("王五|13900000000|杭州市西湖区文三路1号|1"));
        QCOMPARE(TestData::joined("select S || X || Z from Links where Type='S'"),
                 QStringLiteral("浙江省杭州市西湖区"));

        retype(w.waybillPrinterBox(), QStringLiteral("针式打印机"));
        retype(w.labelPrinterBox(), QStringLiteral("热敏打印机"));
        PrintCommands::setPrinterChooser([&](QPrinter& printer, QWidget*) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(out.filePath("sheet.pdf"));
            return true;
        });
        QTest::mouseClick(w.waybillSheetButton(), Qt::LeftButton);
        PrintCommands::setPrinterChooser({});
        // The sample's paper, 23 x 12.7 cm, with the sheet's crosshair labels.
        const QSizeF paper = PdfProbe::pageSize(out.filePath("sheet.pdf"));
        QVERIFY2(qAbs(paper.width() / 72 * 25.4 - 230) < 0.2 && qAbs(paper.height() / 72 * 25.4 - 127) < 0.2,
                 qPrintable(QStringLiteral("%1 x %2 pt").arg(paper.width()).arg(paper.height())));
        const QImage printed(PdfProbe::renderPng(out.filePath("sheet.pdf"), 0, 50, out.filePath("sheet")));
        int red = 0;
        for (int y = 0; y < printed.height(); ++y)
            for (int x = 0; x < printed.width(); ++x)
                if (const QColor c = printed.pixelColor(x, y);
                    c.red() > 180 && c.green() < 90 && c.blue() < 90)
                    ++red;
        QVERIFY2(red > 20, "no red crosshairs on the calibration page");
        click(w, QWizard::NextButton);
        QCOMPARE(w.currentId(), int(FirstStartWizard::ReceiverStep));
        const QList<FirstStart::Target> labels = FirstStart::targets(FirstStart::Kind::Label);
        QCOMPARE(labels.size(), StockLabels::names().size());
        for (const FirstStart::Target& t : labels)
            QCOMPARE(PrinterMemory::printerFor(t.id), QStringLiteral("热敏打印机"));
        QCOMPARE(PrinterMemory::printerFor(FirstStart::targets(FirstStart::Kind::Waybill).value(0).id),
                 QStringLiteral("针式打印机"));

        QCOMPARE(w.receiversLabel()->text(), QStringLiteral("地址簿中现有收件人 0 个。"));
        SheetOut sheet;
        sheet.headers = {"联系人", "手机", "地址"};
        sheet.rows = {{QStringLiteral("赵六"), QStringLiteral("13800000001"), QStringLiteral("某路1号")},
                      {QStringLiteral("钱七"), QStringLiteral("13800000002"), QStringLiteral("某路2号")}};
        SpreadsheetWriter::write(out.filePath("r.xlsx"), sheet);
        bool receiverChosen = false;
        whenModal<ContactImportDialog>([&](ContactImportDialog* import) {
            receiverChosen = import->receiverButton()->isChecked();
            seam.answers = {true};
            if (import->loadWorkbook(out.filePath("r.xlsx")))
                import->confirmImport();
            import->close();
        });
        QTest::mouseClick(w.importButton(), Qt::LeftButton);
        QVERIFY(receiverChosen);
        QCOMPARE(w.receiversLabel()->text(), QStringLiteral("地址簿中现有收件人 2 个。"));
        click(w, QWizard::NextButton);
        QCOMPARE(w.currentId(), int(FirstStartWizard::FinishStep));
        click(w, QWizard::FinishButton);
        QVERIFY(!w.isVisible());
        QVERIFY(!FirstStart::pending());
        QCOMPARE(readIniStr("config.ini", "option", "FirstStart", ""), QStringLiteral("done"));
    }

    // 跳过 ends it at once without saving what was typed, and for good; a later run of it
    // shows the default sender and changes it instead of adding a second one.
    void skippedAndEditedAgain() {
        TestData data;
        data.openDatabase(); // a new store: the sample and label templates, the assistant pending
        ScriptedSeam seam;
        {
            FirstStartWizard w;
            w.show();
            type(w.nameBox(), QStringLiteral("半途"));
            click(w, QWizard::CancelButton);
            QVERIFY(!w.isVisible());
        }
        QCOMPARE(senders(), QString());
        QVERIFY(!FirstStart::pending());
        // Closed while its settings cannot be written: it closes, says why, and is offered
        // again at the next start.
        writeIniStr("config.ini", "option", "FirstStart", "pending");
        {
            FirstStartWizard w;
            w.show();
            QVERIFY(QTest::qWaitForWindowActive(&w));
            FileSizeLimit full(8);
            QTest::keyClick(&w, Qt::Key_Escape);
            QVERIFY(!w.isVisible());
        }
        QVERIFY2(seam.messages.last().text.contains("设置没有保存"), qPrintable(seam.messages.last().text));
        QVERIFY(FirstStart::pending());
        FirstStart::markDone();

        Database::instance()->exec(
            "insert into Links (Type, Man, Mobile, A, IsDefault) values ('S', '老店', '1', '旧址', 1)");
        FirstStartWizard w;
        w.show();
        QCOMPARE(w.nameBox()->text(), QStringLiteral("老店"));
        w.addressBox()->setFocus();
        QTest::keyClick(w.addressBox(), Qt::Key_A, Qt::ControlModifier);
        type(w.addressBox(), QStringLiteral("新址"));
        click(w, QWizard::NextButton);
        QCOMPARE(senders(), QStringLiteral("老店|1|新址|1"));
    }

    // Offered for a store created by this start only, and the main window's waybill takes
    // the sender set there.
    void offeredForANewStoreOnly() {
        TestData data;
        data.openDatabase();
        QVERIFY(FirstStart::pending());
        ScriptedSeam seam;
        {
            MainWindow main;
            main.show();
            QString closing;
            whenModal<FirstStartWizard>([&closing](FirstStartWizard* w) {
                type(w->nameBox(), QStringLiteral("王五"));
                type(w->phoneBox(), QStringLiteral("0571"));
                type(w->addressBox(), QStringLiteral("文三路"));
                for (int page = 0; page < 3; ++page)
                    click(*w, QWizard::NextButton);
                for (const QLabel* label : w->currentPage()->findChildren<QLabel*>())
                    closing += label->text();
                click(*w, QWizard::FinishButton);
            });
            main.afterShown();
            QCOMPARE(main.doc().record().text("S_Man"), QStringLiteral("王五"));
            // The last page names the keys that preview and print in this window.
            for (const char* name : {"actPriview", "actPrint"}) {
                const QAction* action = main.findChild<QAction*>(QString::fromLatin1(name));
                QVERIFY(action);
                const QString said = action->shortcut().toString() + QLatin1Char(' ') + action->text();
                QVERIFY2(closing.contains(said), qPrintable(closing + QStringLiteral(" lacks ") + said));
            }
        }
        Startup::closeDataStore();
        QStringList again{"corvane", "--data-dir", QFileInfo(data.path("config.ini")).path()};
        Startup::openDataStore(&again);
        QVERIFY(!Database::instance()->createdNew());
        QVERIFY(!FirstStart::pending());
        // A new database on the same station (as a switch to an empty shared one) does not
        // bring it back.
        Startup::closeDataStore();
        if (PgCluster::selected())
            DbSettings::setOverride(PgCluster::shared().newDatabase());
        else
            QVERIFY(QFile::remove(data.path("DB.db")));
        QStringList anew{"corvane", "--data-dir", QFileInfo(data.path("config.ini")).path()};
        Startup::openDataStore(&anew);
        QVERIFY(Database::instance()->createdNew());
        QVERIFY(!FirstStart::pending());
    }
};

QTEST_MAIN(TestWelcome)
#include "tst_welcome.moc"
