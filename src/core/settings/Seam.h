#pragma once

#include <QDateTime>
#include <QString>
#include <optional>

// Everything that waits for a person or reads the clock goes through here, so that
// tests can answer message boxes and file dialogs and fix the time.
// The button a question's Enter answers with. A question whose 是 deletes or replaces
// data defaults to 否, so a hurried Enter never destroys anything.
enum class Answer { Yes, No };

class Seam {
public:
    enum class MsgKind { Info, Warning };

    virtual ~Seam() = default;
    virtual void message(MsgKind kind, const QString& caption, const QString& text) = 0;
    virtual bool ask(const QString& caption, const QString& text, Answer defaultAnswer) = 0;
    // 是, 否 or 取消; Enter answers 取消, so a hurried key neither saves nor discards.
    // Without a window the answer is 取消.
    enum class Choice { Yes, No, Cancel };
    virtual Choice askYesNoCancel(const QString& caption, const QString& text) {
        Q_UNUSED(caption);
        Q_UNUSED(text);
        return Choice::Cancel;
    }
    // Empty answer: the user cancelled.
    virtual QString openFileName(const QString& caption, const QString& filter) = 0;
    // As OpenFileName, starting in that folder (where the program keeps such files).
    virtual QString openFileNameIn(const QString& caption, const QString& filter, const QString& folder) {
        Q_UNUSED(folder);
        return openFileName(caption, filter);
    }
    virtual QString saveFileName(const QString& caption, const QString& filter, const QString& proposedName,
                                 const QString& defaultSuffix) = 0;
    // A secret typed without echo (a database password); nothing: the user cancelled.
    virtual std::optional<QString> secret(const QString& caption, const QString& text) {
        Q_UNUSED(caption);
        Q_UNUSED(text);
        return std::nullopt;
    }
    virtual QDateTime now() { return QDateTime::currentDateTime(); }
    // Opens a file with the desktop's program for its type; false when there is none.
    virtual bool openDocument(const QString& path) {
        Q_UNUSED(path);
        return false;
    }
    // Opens it, or tells where it is when no program on this computer opens it.
    void showDocument(const QString& path);

    static Seam& current();
    // Not owned; nullptr restores the console seam.
    static void install(Seam* seam);
};

// Used without a window system (command line): messages go to stderr, questions are
// answered No and file dialogs are cancelled.
class ConsoleSeam : public Seam {
public:
    void message(MsgKind kind, const QString& caption, const QString& text) override;
    bool ask(const QString& caption, const QString& text, Answer defaultAnswer) override;
    QString openFileName(const QString& caption, const QString& filter) override;
    QString saveFileName(const QString& caption, const QString& filter, const QString& proposedName,
                         const QString& defaultSuffix) override;
};
