/*
 * Prepares the data store before any command runs and releases it at the end. openDataStore
 * resolves the data directory, requires config.ini to be readable, applies a --database override,
 * opens the database, refuses a read-only store when writing is required, and otherwise seeds it.
 * openDesktopStore calls it in a loop, asking for a password or falling back to the local
 * database. seed leaves a message in g_notice that takeNotice hands out once. The rest sets up the
 * Chinese locale and translators and prints Qt warnings to stderr in Chinese.
 */
#include "Startup.h"

#include "AppError.h"
#include "AppPaths.h"
#include "CodeHolds.h"
#include "Database.h"
#include "DbSettings.h"
#include "FirstStart.h"
#include "Messages.h"
#include "SampleTemplate.h"
#include "Seam.h"
#include "Settings.h"
#include "StockLabels.h"
#include "TextTrim.h"
#include "UnrecordedPrints.h"

#include <QCoreApplication>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <cstdio>

namespace Startup {

namespace {
// What the last opening recovered that the user is to be told.
QString g_notice;
} // namespace

QString takeNotice() {
    return std::exchange(g_notice, QString());
}

// Only the first occurrence of each option is removed, with the value after it when there is one:
// for ["x", "--data-dir"], at is 1 and min(2, 1) removes one element.
QStringList withoutGlobalOptions(QStringList args) {
    for (const QString& option : {QStringLiteral("--data-dir"), QStringLiteral("--database")})
        if (const qsizetype at = args.indexOf(option); at >= 0)
            args.remove(at, std::min<qsizetype>(2, args.size() - at));
    return args;
}

namespace {
// A new store gets the sample and label templates and offers the first-start assistant.
// Prints kept aside while the server was away are recorded before the numbers of programs
// that ended go back (theirs are used).
void seed() {
    if (Database::instance()->createdNew()) {
        SampleTemplate::install(Database::instance()->connection());
        StockLabels::installAll(Database::instance()->connection());
        FirstStart::markPending();
    }
    // A failure here is logged and does not stop the opening; g_notice then keeps its earlier
    // value.
    try {
        g_notice = UnrecordedPrints::recordKept(Database::instance()->connection()).notice();
    } catch (const AppError& e) {
        qWarning("prints kept aside not recorded yet: %s", e.what()); // said again at the next print
    }
    CodeHolds::releaseOrphans(Database::instance()->connection(), false, UnrecordedPrints::codesOnPaper());
    CodeHolds::removeStaleLocks();
}
} // namespace

void openDataStore(QStringList* args, Access access) {
    AppPaths::resolve(args);
    requireReadable(QStringLiteral("config.ini"));
    // args may be null, and then no --database is looked for.
    if (const qsizetype at = args ? args->indexOf(QStringLiteral("--database")) : -1; at >= 0) {
        const std::optional<DbSettings> shared = DbSettings::fromUrl(args->value(at + 1));
        if (!shared)
            throw AppError(QStringLiteral(
                "--database 需要 postgresql://用户@主机:端口/数据库名（不含密码；密码放在环境变量 "
                "CORVANE_DB_PASSWORD 或 ~/.pgpass 中）"));
        // Set before Database::create so that the opening below uses the shared database.
        DbSettings::setOverride(shared);
        args->remove(at, 2);
    }
    Database::create();
    Database::instance()->openDb();
    if (Database::instance()->readOnly()) {
        if (access == Access::ReadWrite) {
            // Taken before closeDataStore, which destroys the instance that holds it.
            const QString reason = Database::instance()->readOnlyReason();
            closeDataStore();
            throw AppError(
                QStringLiteral(
                    "%1，程序无法保存任何数据。请检查权限，或用 --data-dir 指定一个可写的数据目录。")
                    .arg(reason));
        }
        // A read-only store opened under ReadOnlyAllowed is not seeded.
        return;
    }
    seed();
}

bool openDesktopStore(const QStringList& args) {
    QStringList attempt = args;
    for (int passwords = 0;;) {
        // A fresh copy on each pass, because openDataStore removes options from what it is given.
        QStringList rest = attempt;
        try {
            openDataStore(&rest);
            return true;
        } catch (const AppError& e) {
            const DbSettings shared = DbSettings::current();
            // Only a failure of a shared database gets the password or fallback offer; any other
            // error is shown and ends the start.
            if (!shared.isPostgres()) {
                showWarning(e.text());
                return false;
            }
            const bool wantsPassword = e.text().contains(QLatin1String("password"), Qt::CaseInsensitive);
            // passwords++ < 3 holds for 0, 1 and 2, so there are at most three prompts; a
            // cancelled prompt or a fourth password error goes on to the fallback question.
            if (wantsPassword && passwords++ < 3) {
                if (const std::optional<QString> typed = Seam::current().secret(
                        QStringLiteral("连接共享数据库"),
                        QStringLiteral("%1 需要密码（只用于这次运行，不会保存）：").arg(shared.describe()))) {
                    DbSettings::setSessionPassword(*typed);
                    continue;
                }
            }
            if (!askYesNo(QStringLiteral(
                              "%1\n\n是否改用这台电脑自己的数据库启动（只是这一次；共享数据库的设置不变）？")
                              .arg(e.text()),
                          Answer::No))
                return false;
            DbSettings::setOverride(DbSettings());
            // The arguments lose --database, but --data-dir and its value are put back at the end,
            // so the local database opens in the same data directory; the prompt count is not
            // reset.
            attempt = withoutGlobalOptions(args);
            if (const qsizetype at = args.indexOf(QStringLiteral("--data-dir")); at >= 0)
                attempt << args.mid(at, 2);
        }
    }
}

void reopenDataStore() {
    // Unlike openDataStore, no paths are resolved and there is no read-only check.
    Database::create();
    Database::instance()->openDb();
    seed();
}

namespace {

// Words of Qt's file dialog that its Chinese translation lacks.
class MissingWords : public QTranslator {
public:
    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* source, const char*, int) const override {
        static const QHash<QByteArray, QString> words{
            {"Folder", QStringLiteral("文件夹")},  {"Drive", QStringLiteral("驱动器")},
            {"File", QStringLiteral("文件")},      {"%1 File", QStringLiteral("%1 文件")},
            {"Alias", QStringLiteral("快捷方式")}, {"Shortcut", QStringLiteral("快捷方式")},
            {"Unknown", QStringLiteral("未知")}};
        // Other contexts get an empty string, which leaves the text to the other translators or to
        // its source.
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0 && qstrcmp(context, "QFileIconProvider") != 0)
            return {};
        return words.value(QByteArray(source));
    }
};

} // namespace

void prepareChineseLocale() {
    // Qt's dialogs take sizes and dates from the system locale, which follows LC_ALL.
    if (!qEnvironmentVariable("LC_ALL").startsWith(QLatin1String("zh")))
        qputenv("LC_ALL", "zh_CN.UTF-8");
}

void installChineseUi() {
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    // Static so it outlives its installation; the isEmpty test loads and installs it only once,
    // however often this runs.
    static QTranslator qtbase;
    if (qtbase.isEmpty() &&
        qtbase.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtbase);
    static MissingWords missing;
    // The static initializer runs once, so repeated calls do not install the translator again.
    static bool installed = QCoreApplication::installTranslator(&missing);
    Q_UNUSED(installed);
}

QString consoleText(const QString& message) {
    const QString text = withoutControls(message).trimmed();
    // The program's own messages begin in Chinese.
    if (!text.isEmpty() && text.front().script() == QChar::Script_Han)
        return text;
    // A text holding either phrase, e.g. one containing "connection", becomes the disconnection
    // notice with the original text in parentheses.
    if (text.contains(QLatin1String("free statement"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("connection"), Qt::CaseInsensitive))
        return QStringLiteral("与数据库服务器的连接已断开（%1）").arg(text);
    return QStringLiteral("运行库提示（%1）").arg(text);
}

void installConsoleMessages() {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& message) {
        // Debug and info messages are dropped; warnings and worse are printed.
        if (type == QtDebugMsg || type == QtInfoMsg)
            return;
        std::fprintf(stderr, "%s\n", consoleText(message).toUtf8().constData());
    });
}

void closeDataStore() {
    if (Database::instance() && Database::instance()->isOpen()) {
        // A failure is swallowed so that Database::destroy still runs.
        try {
            CodeHolds::end(Database::instance()->connection());
        } catch (const AppError&) {
            // The database went away: the lock file stays for the next start to read.
        }
    }
    Database::destroy();
}

} // namespace Startup
