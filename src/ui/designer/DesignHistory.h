#pragma once

#include "ItemSettings.h"

#include <QList>

// Undo and redo of the canvas: each step is the whole item list as it stood before a
// change (a drag, a key step, an add, a delete, a property change).
class DesignHistory {
public:
    using Snapshot = QList<ItemSettings>;

    void push(const Snapshot& before) {
        m_undo.append(before);
        m_redo.clear();
    }
    bool canUndo() const { return !m_undo.isEmpty(); }
    bool canRedo() const { return !m_redo.isEmpty(); }
    // The state to go back to; `current` becomes redoable.
    Snapshot undo(const Snapshot& current) {
        m_redo.append(current);
        return m_undo.takeLast();
    }
    Snapshot redo(const Snapshot& current) {
        m_undo.append(current);
        return m_redo.takeLast();
    }
    void clear() {
        m_undo.clear();
        m_redo.clear();
    }

private:
    QList<Snapshot> m_undo;
    QList<Snapshot> m_redo;
};
