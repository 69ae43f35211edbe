/*
 * Implements Seam with Qt widgets. Each message, question and prompt is a blocking,
 * application-modal dialog over the active window, with Chinese button texts. File dialogs are
 * forced to Qt's non-native dialog using NameOnlyIcons, and their filters are converted from pipe
 * pairs by qtFilter. A cancelled prompt gives an empty string or nullopt.
 */
#include "WidgetSeam.h"

#include "NameOnlyIcons.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDesktopServices>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QUrl>

void WidgetSeam::message(MsgKind kind, const QString& caption, const QString& text) {
    // Any kind other than Info shows as a warning.
    QMessageBox box(kind == MsgKind::Info ? QMessageBox::Information : QMessageBox::Warning, caption, text,
                    QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    // The Ok button made by the constructor is relabelled here.
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool WidgetSeam::ask(const QString& caption, const QString& text, Answer defaultAnswer) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                    QApplication::activeWindow());
    // Only Answer::No makes No the default button; any other answer makes it Yes.
    box.setDefaultButton(defaultAnswer == Answer::No ? QMessageBox::No : QMessageBox::Yes);
    box.setWindowModality(Qt::ApplicationModal);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    // Only Yes returns true; No, or closing the box, returns false.
    return box.exec() == QMessageBox::Yes;
}

Seam::Choice WidgetSeam::askYesNoCancel(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QApplication::activeWindow());
    // Cancel is the default button, the one Enter presses.
    box.setDefaultButton(QMessageBox::Cancel);
    box.setWindowModality(Qt::ApplicationModal);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Choice::Yes;
    case QMessageBox::No:
        return Choice::No;
    // Any other result, such as closing the box, counts as Cancel.
    default:
        return Choice::Cancel;
    }
}

namespace {
// Qt's own dialog, whatever the desktop offers: a desktop's dialog inside this program
// reads files to tell their type, and would drop the database's locks (NameOnlyIcons).
class FileDialog : public QFileDialog {
public:
    FileDialog(const QString& caption, const QString& filter)
        : QFileDialog(QApplication::activeWindow(), caption, QString(), filter) {
        setOption(QFileDialog::DontUseNativeDialog);
        // The provider is a member, so it lives exactly as long as the dialog that points to it.
        setIconProvider(&m_icons);
    }

private:
    NameOnlyIcons m_icons;
};
} // namespace

QString WidgetSeam::openFileName(const QString& caption, const QString& filter) {
    // An empty folder leaves the start directory to the dialog's own choice.
    return openFileNameIn(caption, filter, {});
}

QString WidgetSeam::saveFileName(const QString& caption, const QString& filter, const QString& proposedName,
                                 const QString& defaultSuffix) {
    FileDialog dialog(caption, qtFilter(filter));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // The proposed name is pre-filled; the default suffix is appended when the user types a name
    // without one.
    dialog.selectFile(proposedName);
    // Cancelling, or accepting with nothing selected, returns an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString WidgetSeam::qtFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(QLatin1Char('|'));
    QStringList filters;
    // Takes parts in text/pattern pairs, and a trailing unpaired part is dropped. Example:
    // "A|*.a;*.b|B" splits into A, *.a;*.b and B, giving "A (*.a *.b)"; B is left out. Qt
    // separates the patterns within one filter by spaces, where the pipe form uses semicolons.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << QStringLiteral("%1 (%2)").arg(
            parts[i], QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')));
    // Qt's file dialog splits several name filters on ";;".
    return filters.join(QStringLiteral(";;"));
}

bool WidgetSeam::openDocument(const QString& path) {
    // The path becomes a file URL that the desktop opens with its default handler; the result
    // tells whether that launch succeeded.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

std::optional<QString> WidgetSeam::secret(const QString& caption, const QString& text) {
    bool ok = false;
    const QString typed = QInputDialog::getText(QApplication::activeWindow(), caption, text,
                                                QLineEdit::Password, QString(), &ok);
    // Cancel gives nullopt, so an accepted empty entry stays distinct from no answer.
    return ok ? std::optional<QString>(typed) : std::nullopt;
}

QString WidgetSeam::openFileNameIn(const QString& caption, const QString& filter, const QString& folder) {
    FileDialog dialog(caption, qtFilter(filter));
    // Only a file that exists can be chosen.
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}
