#pragma once

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <functional>

class QRubberBand;
class QWidget;
class GrabHandle;

// Puts a canvas into design state: every mouse and key event of its controls comes here
// first. A plain press selects and moves (all selected controls together), Shift toggles
// a control in or out of the selection, Ctrl or a press on the canvas starts a rubber
// band, grab handles resize a single selection, Ctrl+arrows move and Shift+arrows resize
// by one pixel. Bounds are in canvas pixels.
class DesignController : public QObject {
    Q_OBJECT
public:
    using SelectCallback = std::function<void(QWidget*)>;

    DesignController(QWidget* form, SelectCallback onSelect);
    ~DesignController() override;

    // Puts a control (and its inner widgets) into design state; new items too.
    void design(QWidget* control);

    QWidget* form() const { return m_form; }
    int selectionCount() const { return int(m_selection.size()); }
    QWidget* selection(int index) const { return m_selection.value(index); }
    bool isSelected(const QWidget* control) const;
    void addToSelection(QWidget* control);
    void removeFromSelection(int index);
    void clearSelection();
    void updateHandles(bool show);
    void setDragging(bool value);
    QList<GrabHandle*> handles() const;

    // Called before a move, a resize or a key step changes bounds (the designer window
    // keeps its undo steps this way).
    void setBeforeChange(std::function<void()> tell) { m_beforeChange = std::move(tell); }
    // Who puts a control at new bounds (the designer, through its item); without one the
    // control is moved itself.
    void setPlace(std::function<void(QWidget*, const QRect&)> place) { m_place = std::move(place); }
    // Moves and resizes by the mouse land on whole millimetres of the canvas.
    void setSnapToMm(bool on) { m_snapToMm = on; }
    static int snapMm(int px);

    // Handle resizing, from GrabHandle. Points are in the canvas form's own pixels.
    void handlePress(GrabHandle* handle, const QPoint& pos);
    void handleMove(GrabHandle* handle, const QPoint& pos);
    void handleRelease(GrabHandle* handle);

    void designMouseDown(QWidget* sender, Qt::KeyboardModifiers shift, const QPoint& pos);
    void designMouseMove(QWidget* sender, const QPoint& pos);
    void designMouseUp(QWidget* sender, const QPoint& pos);
    void designKeyDown(int key, Qt::KeyboardModifiers shift);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    // A selected control freed elsewhere (an item deleted) leaves the selection.
    void controlDestroyed(QObject* gone);

private:
    void place(QWidget* control, const QRect& bounds);

    std::function<void()> m_beforeChange;
    std::function<void(QWidget*, const QRect&)> m_place;
    bool m_snapToMm = false;
    QWidget* senderOf(QObject* watched) const;
    QPoint confined(const QWidget* sender, const QPoint& pos) const;
    void endBand(QWidget* sender);

    QPointer<QWidget> m_form;
    QList<QPointer<QWidget>> m_selection;
    bool m_dragging = false;
    QPoint m_lastPos;
    bool m_banding = false;
    QPoint m_bandStart;
    QPoint m_bandEnd;
    QRubberBand* m_band = nullptr;
    QPointer<QWidget> m_bandParent;        // whose items the band takes
    QList<QPointer<GrabHandle>> m_handles; // the grab handle manager: all handles
    SelectCallback m_onSelect;
    bool m_changed = false; // the before-change callback already told for the current drag
    QPoint m_rawLead;       // where the pressed control would be without snapping
};
