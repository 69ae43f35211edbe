#include "Database.h"
#include "EntrySurface.h"
#include "FieldEdit.h"
#include "ItemImage.h"
#include "PdfProbe.h"
#include "ReportRenderer.h"
#include "ScriptedSeam.h"
#include "Settings.h"
#include "TemplateDesigner.h"
#include "TemplateItem.h"
#include "TestData.h"
#include "WaybillFixture.h"
#include "WaybillTemplate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGraphicsView>
#include <QLineEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {
const QString Layout =
    "[S01_R_Man]\r\nFieldName=R_Man\r\nLeft=40\r\nTop=40\r\nWidth=20\r\nHeight=24\r\n"
    "[S01_R_Tel]\r\nFieldName=R_Tel\r\nLeft=90\r\nTop=80\r\nWidth=60\r\nHeight=24\r\n"
    "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\nLeft=200\r\nTop=200\r\nWidth=100\r\nHeight=24\r\n"
    "[S01_Image]\r\nType=I\r\nLeft=300\r\nTop=300\r\nWidth=50\r\nHeight=50\r\n";

QWidget* Item(TemplateDesigner& d, const char* name) {
    return d.Canvas()->pnlPrint->findChild<QWidget*>(QLatin1String(name));
}

void Select(TemplateDesigner& d, const QList<QWidget*>& controls) {
    d.Designer()->ClearSelection();
    for (QWidget* c : controls)
        d.Designer()->AddToSelection(c);
}
} // namespace

class TestDesigner : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void nameValidation() {
        TestData data;
        data.OpenDatabase();
        ScriptedSeam seam;
        const int id = TestData::AddTemplate("顺丰", Layout);
        TemplateDesigner d;
        d.lstName = {"顺丰", "圆通"};
        d.OpenTemplate(-1);
        d.edtMDName->setText("  ");
        QVERIFY(!d.ValidateName());
        QCOMPARE(seam.messages.last().text, QStringLiteral("模板名称不能为空"));
        d.chooseBackground("/nowhere.jpg");
        QCOMPARE(seam.messages.last().text, QStringLiteral("模板名称不能为空"));
        d.edtMDName->setText("顺丰");
        QVERIFY(!d.ValidateName());
        QCOMPARE(seam.messages.last().text, QStringLiteral("模板名称重复，请重新命名"));
        d.edtMDName->setText("顺丰 "); // as typed: a trailing blank passes
        QVERIFY(d.ValidateName());
        d.OpenTemplate(id);
        d.edtMDName->setText("圆通"); // an existing template may take any name
        QVERIFY(d.ValidateName());
    }

    void itemsAndPanel() {
        TestData data;
        data.OpenDatabase();
        ScriptedSeam seam;
        TemplateDesigner d;
        d.OpenTemplate(TestData::AddTemplate("t", Layout));
        QWidget* man = Item(d, "S01_R_Man");
        QWidget* tel = Item(d, "S01_R_Tel");
        QWidget* image = Item(d, "S01_Image");
        QWidget* number = Item(d, "S01_BillNo");
        Select(d, {number});
        QCOMPARE(d.cmbDateType->currentText(), QStringLiteral("编码")); // a number item shows its type
        Select(d, {man});
        QCOMPARE(d.cmbDateType->currentIndex(), 0);
        QCOMPARE(d.edtW->value(), 20);

        Select(d, {man, tel, image});
        d.edtW->setValue(300);
        QCOMPARE(man->width(), 300);
        QCOMPARE(tel->width(), 300);
        QCOMPARE(image->width(), 300);    // pictures take the position boxes too
        man->setGeometry(80, 40, 20, 24); // right edge at 100
        tel->setGeometry(90, 80, 60, 24); // right edge at 150
        Select(d, {man, tel});
        d.AlignSelection("right");
        QCOMPARE(man->x() + man->width(), 150);
        QCOMPARE(tel->x() + tel->width(), 150);

        // Adding a field twice gives two items; the row stays marked.
        d.cmbKind->setCurrentIndex(2); // 收件人
        d.fieldList->selectRow(0);
        d.addSelectedFields();
        d.addSelectedFields();
        QVERIFY(Item(d, "S02_R_Man") && Item(d, "S03_R_Man"));
        QCOMPARE(d.CDS.ValueAt(15, d.CDS.FieldIndex("show")).toBool(), true);
        // Deleting takes only the current item, even with several selected.
        Select(d, {man, tel});
        QCOMPARE(d.CurrentItem(), tel);
        const int before = int(d.Canvas()->Model()->Items.size());
        d.actItemDelExecute();
        QCOMPARE(int(d.Canvas()->Model()->Items.size()), before - 1);
        QVERIFY(!Item(d, "S01_R_Tel") && Item(d, "S01_R_Man"));
        QVERIFY(!d.CurrentItem());
        QCOMPARE(d.CDS.ValueAt(22, d.CDS.FieldIndex("show")).toBool(), false); // R_Tel row unmarked
    }

    void undoRedo() {
        TestData data;
        data.OpenDatabase();
        TemplateDesigner d;
        d.OpenTemplate(TestData::AddTemplate("t", Layout));
        Select(d, {Item(d, "S01_R_Man")});
        d.edtL->setValue(123);
        QCOMPARE(Item(d, "S01_R_Man")->x(), 123);
        d.addText(); // a label
        QVERIFY(Item(d, "S01_Label"));
        d.Undo();
        QVERIFY(!Item(d, "S01_Label"));
        d.Undo();
        QCOMPARE(Item(d, "S01_R_Man")->x(), 40);
        d.Redo();
        QCOMPARE(Item(d, "S01_R_Man")->x(), 123);
        QCOMPARE(d.Canvas()->Model()->Items.size(), 4);
    }

    void zoomKeepsSurfacePixels() {
        TestData data;
        data.OpenDatabase();
        TemplateDesigner d;
        d.OpenTemplate(TestData::AddTemplate("t", Layout));
        d.resize(1200, 800);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        d.SetZoom(2.0);
        auto* view = d.findChild<QGraphicsView*>();
        QWidget* tel = Item(d, "S01_R_Tel"); // at (90, 80) on the canvas
        const QPoint press = view->mapFromScene(QPointF(95, 85));
        QTest::mousePress(view->viewport(), Qt::LeftButton, {}, press);
        QTest::mouseMove(view->viewport(), press + QPoint(20, 40));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, press + QPoint(20, 40));
        QCOMPARE(d.CurrentItem(), tel);
        QCOMPARE(tel->pos(), QPoint(100, 100)); // 20 x 40 screen pixels at 200% are 10 x 20 on the form
        QCOMPARE(EntrySurface::SettingsOf(*d.Canvas()->Model()->FindItem(tel), "x").left, 100);
    }

    void toolbarsRemembered() {
        TestData data;
        data.OpenDatabase();
        {
            TemplateDesigner d;
            QVERIFY(d.fontToolBox->isChecked());
            d.fontToolBox->setChecked(false);
        }
        QCOMPARE(ReadIniStr("config.ini", "option", "ShowFontTool", ""), QStringLiteral("N"));
        TemplateDesigner again;
        QVERIFY(!again.fontToolBox->isChecked());
        QVERIFY(again.pnlTool->isHidden());
    }

    void designedTemplatePrintsWherePlaced() {
        TestData data;
        data.OpenDatabase();
        ScriptedSeam seam;
        QTemporaryDir out;
        int newId = 0;
        {
            TemplateDesigner d;
            d.OpenTemplate(-1);
            d.edtMDName->setText("新模板");
            d.cmbKind->setCurrentIndex(2);
            d.fieldList->selectRow(0); // 收件人
            d.addSelectedFields();
            QWidget* field = Item(d, "S01_R_Man");
            field->setGeometry(150, 120, 200, 30);
            d.saveTemplate();
            QCOMPARE(seam.messages.last().text, QStringLiteral("保存成功"));
            newId = Database::Instance()->Scalar("select ID from Model where MDName=?", {"新模板"}).toInt();
        }
        QVERIFY(newId > 0);
        WaybillFixture w;
        w.Load(newId, "新模板");
        w.doc.NewEmpty();
        w.doc.record().SetValue("R_Man", "PLACED");
        const QString pdf = out.filePath("new.pdf");
        QVERIFY(ReportRenderer::WritePdf(w.Compose(), pdf));
        const PdfWord word = PdfProbe::Find(PdfProbe::Words(pdf), "PLACED");
        QCOMPARE(word.page, 0);
        QVERIFY(qAbs(word.box.left() - (150 * 0.75 + 1.5)) < 1.0);
        QVERIFY(word.box.top() >= 120 * 0.75 && word.box.top() < 120 * 0.75 + 8);
    }

    void deleteTemplate() {
        TestData data;
        data.OpenDatabase();
        ScriptedSeam seam;
        const int id = TestData::AddTemplate("要删的", Layout);
        TemplateDesigner d;
        d.OpenTemplate(id);
        seam.answers = {true};
        d.deleteTemplate();
        QCOMPARE(seam.questions.last(),
                 QStringLiteral("确认|确定要删除当前模板吗？（提醒：删除后将不能恢复）"));
        QCOMPARE(seam.messages.last().text, QStringLiteral("删除成功"));
        QCOMPARE(Database::Instance()->Scalar("select count(*) from Model where ID=?", {id}).toInt(), 0);
    }
};

QTEST_MAIN(TestDesigner)
#include "tst_designer.moc"
