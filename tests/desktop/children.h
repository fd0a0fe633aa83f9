#pragma once
// The widgets of a window, found by the objectName it gives them.
#include <QObject>
#include <QString>
#include <QtGlobal>

// The child of window named name; a missing child ends the test program, so that a renamed
// widget shows up as its name rather than as a null pointer somewhere later.
template <class T>
T* Child(const QObject& window, const QString& name) {
  T* child = window.findChild<T*>(name);
  if (!child)
    qFatal("%s has no child named %s", window.metaObject()->className(), qPrintable(name));
  return child;
}
