#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

// Runs the steps once a modal window of that class is up (other dialogs may come first),
// looking every 10 ms for up to 5 s.
template <typename Window> void whenModal(std::function<void(Window*)> steps, int tries = 500) {
    QTimer::singleShot(10, [steps, tries] {
        if (auto* window = qobject_cast<Window*>(QApplication::activeModalWidget()))
            steps(window);
        else if (tries > 0)
            whenModal<Window>(steps, tries - 1);
    });
}
