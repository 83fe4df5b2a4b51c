/*
 * A one-shot lambda on focusObjectChanged asks the newly focused object whether input methods are
 * enabled for it and, at the first yes, disconnects itself and hands a blank key press straight to
 * the platform's input context.
 */
#include "platform/app/InputContextWarmUp.h"

#ifdef KEYWREN_HAVE_QPA
#include <QGuiApplication>
#include <QInputMethodQueryEvent>
#include <QKeyEvent>
#include <private/qguiapplication_p.h>
#include <qpa/qplatforminputcontext.h>
#include <qpa/qplatformintegration.h>

namespace {

bool acceptsInputMethods(QObject *object)
{
    if (!object)
        return false;
    QInputMethodQueryEvent query(Qt::ImEnabled);
    QCoreApplication::sendEvent(object, &query);
    return query.value(Qt::ImEnabled).toBool();
}

} // namespace
#endif

void WarmUpInputContextOnFirstFocus()
{
#ifdef KEYWREN_HAVE_QPA
    // On the heap, since the lambda needs its own connection handle, which is filled in only once
    // connect returns and must outlive this function.
    auto *connection = new QMetaObject::Connection;
    *connection = QObject::connect(
        qApp, &QGuiApplication::focusObjectChanged, qApp, [connection](QObject *focus) {
            // A null focus or a control that takes no text leaves the connection waiting for the
            // next change.
            if (!acceptsInputMethods(focus))
                return;
            QObject::disconnect(*connection);
            delete connection;
            QPlatformIntegration *platform = QGuiApplicationPrivate::platformIntegration();
            if (QPlatformInputContext *context = platform ? platform->inputContext() : nullptr) {
                // No key (key code and keysym 0): the context gets ready and composes nothing.
                const QKeyEvent nothing(QEvent::KeyPress, 0, Qt::NoModifier, 0, 0, 0);
                context->filterEvent(&nothing);
            }
        });
#endif
}
