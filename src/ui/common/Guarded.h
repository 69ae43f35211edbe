#pragma once

#include <QObject>

#include <functional>

// The one way an error of a command reaches the user in a window: a command run here
// (a slot, an event handler, a dialog's button) never lets an exception into Qt; an
// AppError becomes the warning the window shows, an error already said (EAbort) nothing
// more.
namespace Guarded {

// Runs the command; false when an error stopped it (and was said).
bool run(const std::function<void()>& command);
// Says why a command stopped: an AppError's text, or that memory or something unforeseen
// ran out.
void report(const std::exception& error);

// The signal runs the command through Run (the signal's arguments are not passed on).
template <typename Sender, typename Signal>
QMetaObject::Connection connect(const Sender* sender, Signal signal, const QObject* context,
                                std::function<void()> command) {
    return QObject::connect(sender, signal, context, [command = std::move(command)] { run(command); });
}

} // namespace Guarded
