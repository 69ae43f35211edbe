#pragma once

#include <QString>
#include <QTest>
#include <QWidget>

// Types text key by key (Chinese characters arrive as key events carrying their text, as an
// input method commits them).
inline void type(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(target, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}
