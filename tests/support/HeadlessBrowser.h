#pragma once

#include <QJsonValue>
#include <QProcess>
#include <QTemporaryDir>
#include <QWebSocket>

// Debian's Chromium without a display, driven through its DevTools protocol: a page is
// opened, script runs in it and its DOM is read back, as a person's browser would show it.
class HeadlessBrowser {
public:
    HeadlessBrowser();
    ~HeadlessBrowser();
    HeadlessBrowser(const HeadlessBrowser&) = delete;
    HeadlessBrowser& operator=(const HeadlessBrowser&) = delete;

    // Empty when the page is open; else why not (no chromium here, ...).
    QString open(const QString& url);
    // The value of a script expression (awaited when it is a promise).
    QJsonValue evaluate(const QString& expression, int msecs = 30000);
    // Waits until the expression is true.
    bool waitUntil(const QString& expression, int msecs = 60000);

private:
    QTemporaryDir m_profile;
    QProcess m_chromium;
    QWebSocket m_page;
    int m_nextId = 1;
    QList<QJsonObject> m_answers;
};
