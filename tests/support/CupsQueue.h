#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A private CUPS scheduler with one queue whose backend drops every job's data as a
// file, so a test can print for real and read back what the printer was sent. The
// scheduler listens on a socket in a temporary directory and stops with the object.
class CupsQueue {
public:
    explicit CupsQueue(const QString& queueName);
    ~CupsQueue();
    CupsQueue(const CupsQueue&) = delete;
    CupsQueue& operator=(const CupsQueue&) = delete;

    // Empty when the queue is up; otherwise why it could not be started.
    QString failure() const { return m_failure; }
    // The value of CUPS_SERVER that reaches this scheduler.
    QString server() const;
    // The files the backend has written so far, oldest first.
    QStringList jobs() const;
    // Waits until `count` jobs have come out; false on timeout.
    bool waitForJobs(int count, int msecs = 30000) const;

private:
    bool configure();
    bool addQueue(const QString& name);

    QTemporaryDir m_root;
    QProcess m_daemon;
    QString m_failure;
};
