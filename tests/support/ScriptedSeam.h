#pragma once

#include "Seam.h"

#include <QList>
#include <QStringList>
#include <functional>

// Answers the seam from a script and records what the program said.
class ScriptedSeam : public Seam {
public:
    struct Shown {
        MsgKind kind;
        QString caption;
        QString text;
    };

    ScriptedSeam() { install(this); }
    ~ScriptedSeam() override { install(nullptr); }

    void message(MsgKind kind, const QString& caption, const QString& text) override {
        messages.append({kind, caption, text});
    }
    bool ask(const QString& caption, const QString& text, Answer defaultAnswer) override {
        questions.append(caption + QLatin1Char('|') + text);
        defaults.append(defaultAnswer);
        // What happens while the question is open (a real one runs the event loop meanwhile).
        if (whileAsking)
            std::exchange(whileAsking, {})();
        return answers.isEmpty() ? false : answers.takeFirst();
    }
    Choice askYesNoCancel(const QString& caption, const QString& text) override {
        questions.append(caption + QLatin1Char('|') + text);
        return choices.isEmpty() ? Choice::Cancel : choices.takeFirst();
    }
    QString openFileName(const QString&, const QString&) override {
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    QString saveFileName(const QString&, const QString&, const QString&, const QString&) override {
        return fileNames.isEmpty() ? QString() : fileNames.takeFirst();
    }
    QDateTime now() override { return fixedTime.isValid() ? fixedTime : QDateTime::currentDateTime(); }
    bool openDocument(const QString& path) override {
        opened.append(path);
        return opens;
    }

    QList<Shown> messages;
    QStringList questions;
    QList<Answer> defaults; // the default button of each question, in order
    QList<bool> answers;
    QList<Choice> choices; // answers to 是/否/取消 questions
    QStringList fileNames;
    QStringList opened;
    bool opens = true;                 // whether this computer has a program for the files opened
    QDateTime fixedTime;               // the clock, when a test sets it
    std::function<void()> whileAsking; // run once, inside the next yes/no question
};
