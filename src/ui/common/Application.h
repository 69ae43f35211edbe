#pragma once

#include <QApplication>

// The program's application object: the last guard of the one error path. A command's
// error is said by the command itself (Guarded); one that slipped past it is said here
// instead of ending the program with the user's work.
class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv) : QApplication(argc, argv) {}
    bool notify(QObject* receiver, QEvent* event) override;
};
