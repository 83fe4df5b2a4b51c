/*
 * Turns the key events of a focused frame into virtual-key codes for a sending session and shows
 * the session's decoded text as it grows. Presses and releases both go through one forwarding step
 * that drops auto-repeats, and a loss of focus is passed on as well. The session is held by
 * reference, so it has to outlive the pad.
 */
#include "practice/app/SendingPad.h"

#include "platform/VirtualKeys.h"
#include "practice/app/SendingSession.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *label(const char *name, const QFont &font)
{
    auto *l = new QLabel;
    l->setObjectName(QLatin1String(name));
    l->setFont(font);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    return l;
}

} // namespace

SendingPad::SendingPad(SendingSession &session, const QString &caption,
                       const QString &decodedFormat, QWidget *parent)
    : QFrame(parent), m_session(session)
{
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::StyledPanel);
    setFrameShadow(QFrame::Sunken);
    QFont big = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Half as large again as the system's fixed font: 10 points become 15.
    big.setPointSizeF(big.pointSizeF() * 1.5);
    m_text = label("textToKey", big);
    m_decoded = label("decoded", QFontDatabase::systemFont(QFontDatabase::FixedFont));
    auto *layout = new QVBoxLayout(this);
    auto *captionLabel = new QLabel(caption);
    captionLabel->setWordWrap(true);
    layout->addWidget(captionLabel);
    layout->addWidget(m_text);
    layout->addWidget(m_decoded);
    // The pad is the connection's context, so the connection ends with it. The format is captured
    // by value because the constructor's reference may be gone when the signal comes.
    connect(&m_session, &SendingSession::decodedChanged, this,
            [this, decodedFormat](const QString &decoded) {
                m_decoded->setText(decodedFormat.arg(decoded));
            });
}

void SendingPad::setText(const QString &text)
{
    m_text->setText(text);
}

// QWidget's own event handler would try Tab and Backtab as focus moves, so presses are dispatched
// here first and reported as handled. Releases and other events take the usual route.
bool SendingPad::event(QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent *>(event));
        return true;
    }
    return QFrame::event(event);
}

void SendingPad::keyPressEvent(QKeyEvent *event)
{
    forward(*event, true);
}

void SendingPad::keyReleaseEvent(QKeyEvent *event)
{
    forward(*event, false);
}

void SendingPad::forward(const QKeyEvent &event, bool down)
{
    // Auto-repeat can produce releases as well as presses, and each would look to the session like
    // a new stroke.
    if (event.isAutoRepeat())
        return;
    const int key =
        VirtualKeyFromKeyEvent(event.key(), event.nativeVirtualKey(), event.modifiers());
    const int sided = SidedVirtualKey(event.nativeVirtualKey(), event.nativeScanCode());
    if (down)
        m_session.keyDown(key, sided);
    else
        m_session.keyUp(key, sided);
}

void SendingPad::focusInEvent(QFocusEvent *event)
{
    // The frame shows where the keys go.
    setFrameShadow(QFrame::Plain);
    setLineWidth(2);
    QFrame::focusInEvent(event);
}

void SendingPad::focusOutEvent(QFocusEvent *event)
{
    setFrameShadow(QFrame::Sunken);
    setLineWidth(1);
    // The release of a key still held now goes to another widget, so the session must learn here
    // that it will not see it.
    m_session.focusLost();
    QFrame::focusOutEvent(event);
}

void SendingPad::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    QFrame::mousePressEvent(event);
}
