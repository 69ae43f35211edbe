#include "AppError.h"
#include "CodeHolds.h"
#include "ColumnMapping.h"
#include "ModalSteps.h"
#include "ModelPacket.h"
#include "ReportRenderer.h"
#include "SheetData.h"
#include "SpreadsheetReader.h"
#include "SpreadsheetWriter.h"
#include "Startup.h"
#include "TComDoc.h"
#include "TDM.h"
#include "TestData.h"
#include "WidgetSeam.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QImage>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

// The promise of the number pool: whatever the user does and whenever the program is
// killed, no number on paper is free again and no printed waybill lacks its record.
namespace {

const QString NumberTemplate = "[S01_BillNo]\r\nFieldName=BillNo\r\nDataType=2\r\n\r\n[S01_R_Man]\r\nFieldName=R_Man\r\n";

int RunProgram(const QString& dataDir, const QStringList& args)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    p.start(QStringLiteral(CORVANE_EXE), QStringList{"--data-dir", dataDir} + args);
    if (!p.waitForFinished(60000))
        return -1;
    return p.exitCode();
}

} // namespace

class TestPrintSafety : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The file dialog lists the data directory (a portable start works there): it must not
    // open the database files, or the system drops this program's locks on them and the
    // next program on the same data deletes the log this one still writes into.
    void fileDialogKeepsTheDatabaseLocks()
    {
        TestData data;
        data.OpenDatabase();
        TestData::AddCodes({"SF001", "SF002", "SF003"});
        TestData::AddTemplate("单号模板", NumberTemplate);
        const QString wal = data.Path("DB.db-wal");
        QVERIFY(QFileInfo::exists(wal));
        const QString before = QDir::currentPath();
        QDir::setCurrent(data.Dir());
        WidgetSeam seam;
        Seam::Install(&seam);
        bool listed = false;
        WhenModal<QFileDialog>([&listed](QFileDialog* dialog) {
            const auto close = qScopeGuard([dialog] { QTest::keyClick(dialog, Qt::Key_Escape); });
            auto* model = dialog->findChild<QFileSystemModel*>();
            QVERIFY(model);
            // The detail view shows every row's type and icon.
            const QModelIndex dir = model->index(QDir::currentPath());
            QTRY_COMPARE(QDir(model->rootPath()), QDir(QDir::currentPath()));
            for (int round = 0; round < 3; ++round) {
                for (int row = 0; row < model->rowCount(dir); ++row) {
                    model->data(model->index(row, 0, dir), Qt::DecorationRole);
                    model->data(model->index(row, 2, dir), Qt::DisplayRole);
                }
                QTest::qWait(300);
            }
            listed = true;
        });
        QCOMPARE(seam.OpenFileName("导入模板", "模板文件 (*.dat)|*.dat"), QString());
        Seam::Install(nullptr);
        QDir::setCurrent(before);
        QVERIFY(listed);

        // Another program on the same data ends while this one still works on it.
        QCOMPARE(RunProgram(data.Dir(), {"backup", data.Path("copy.db")}), 0);
        QVERIFY2(QFileInfo::exists(wal), "the other program removed the log this program writes into");
        QCOMPARE(TComDoc(DM->ADOCon()).AllocCode(true), QStringLiteral("SF001"));
        QCOMPARE(RunProgram(data.Dir(), {"print", "--template", "单号模板", "--pdf", data.Path("a.pdf"),
                                         "--as-printed", "--no-history"}),
                 0);
        // This program goes on writing; everything both programs wrote survives it.
        QCOMPARE(TComDoc(DM->ADOCon()).AllocCode(true), QStringLiteral("SF003"));
        Startup::CloseDataStore();
        data.OpenDatabase();
        QCOMPARE(TestData::Joined("select FLAG from CODES order by ID"), QStringLiteral("A,Y,A"));
    }

    // Files the user names for an import or an export, or a template names for a picture:
    // the database's files are refused before anything opens them.
    void databaseFilesAreRefusedEverywhere()
    {
        TestData data;
        data.OpenDatabase();
        const QString wal = data.Path("DB.db-wal");
        const QString db = data.Path("DB.db");
        QVERIFY(QFile::link(db, data.Path("link.db")));
        const std::pair<const char*, std::function<void()>> uses[] = {
            {"read a sheet", [&] { SpreadsheetReader::Read(wal); }},
            {"read a sheet through a link", [&] { SpreadsheetReader::Read(data.Path("link.db")); }},
            {"write a sheet", [&] { SpreadsheetWriter::Write(db, SheetOut{}); }},
            {"import a template", [&] { ModelPacket::Load(data.Path("DB.db-shm")); }},
            {"export a template", [&] { ModelPacket::FromModelRow(1).Save(db); }},
            {"export a PDF", [&] { ReportRenderer::WritePdf(ReportPage(), wal); }},
            {"export a picture", [&] { ReportRenderer::WriteImage(QImage(4, 4, QImage::Format_RGB32), db); }},
            {"read a column map", [&] { ColumnMapping::FromMapFile(wal, {}); }},
        };
        for (const auto& [what, use] : uses) {
            QString refused;
            try {
                use();
            } catch (const AppError& e) {
                refused = e.text();
            }
            QVERIFY2(refused.contains("正在使用的数据库文件"), what);
        }
        QVERIFY(QFileInfo(db).size() > 0);
        QCOMPARE(RunProgram(data.Dir(), {"backup", data.Path("copy.db")}), 0);
        QVERIFY2(QFileInfo::exists(wal), "a refusal opened the database's files");
    }
};

QTEST_MAIN(TestPrintSafety)
#include "tst_printsafety.moc"
