#pragma once
// Layer-private: the Qt side of queued input events.
#include <QtCore/QEvent>
#include <QtCore/QObject>
#include <QtCore/QPointer>

#include <functional>
#include <memory>

namespace platform::gui {

struct NativeEvent {
  QPointer<QObject> receiver;
  std::unique_ptr<QEvent> event;
};

// Delivers a queued Qt event to its receiver again, past the input translation; true when
// a widget accepted it.
bool replayNative(const NativeEvent& n);
// The event being dispatched now on the GUI thread (nullptr outside a dispatch or when it
// has no Qt original).
const NativeEvent* currentNative();

struct QueuedEvent;
// Queues a focus change ahead of the user's input still waiting (PostAppEventAheadOfInput).
void enqueueAheadOfInput(QueuedEvent e);
// Visits the events waiting in the queue, in order, under its lock.
void forEachPending(const std::function<void(QueuedEvent&)>& visit);

// Installs the application event filter that translates Qt input into queued events.
void installInputTranslation();

}  // namespace platform::gui
